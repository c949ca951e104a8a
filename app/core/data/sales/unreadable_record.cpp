/*
 * Decides from kind and status alone whether a record can be voided; an unknown status blocks an
 * order but not a takeout.
 */
#include "core/data/sales/unreadable_record.h"

namespace quorvel {

bool UnreadableRecord::canVoid() const {
  switch (kind) {
    case UnreadableRecordKind::order:
      return status == "submitted";
    case UnreadableRecordKind::takeout:
      return status != "cancelled";
    case UnreadableRecordKind::bill:
    case UnreadableRecordKind::tableVisit:
      return false;
  }
  return false;
}

}  // namespace quorvel

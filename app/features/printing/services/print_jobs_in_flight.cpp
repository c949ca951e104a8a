/*
 * Finds or creates a sales file's entries; the returned reference survives later insertions into
 * the map.
 */
#include "features/printing/services/print_jobs_in_flight.h"

namespace quorvel {

PrintedNotRecorded::Entries& PrintedNotRecorded::of(const std::string& businessId, bool training) {
  return files_[businessId + "|" + (training ? "training" : "real")];
}

}  // namespace quorvel

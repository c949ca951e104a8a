/*
 * Checks stored days: a bare date needs only isDayId, a longer text must also parse whole as Qt's
 * ISODate.
 */
#include "core/data/sales/day_id.h"

#include <QDateTime>
#include <QString>

namespace quorvel {

bool isStoredDay(std::string_view text) {
  if (text.size() < 10 || !isDayId(text.substr(0, 10))) return false;
  if (text.size() == 10) return true;
  return QDateTime::fromString(QString::fromUtf8(text.data(), qsizetype(text.size())), Qt::ISODate).isValid();
}

}  // namespace quorvel

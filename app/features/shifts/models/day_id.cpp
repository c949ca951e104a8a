/*
 * Converts between calendar dates and day ids; reading goes through the shared business-date
 * parser and turns its empty result into an ArgumentError.
 */
#include "features/shifts/models/day_id.h"

#include "core/errors/exceptions.h"
#include "core/format/business_day_format.h"

namespace quorvel {

std::string dayIdOf(QDate date) { return date.toString(Qt::ISODate).toStdString(); }

QDate readDayId(std::string_view dayId) {
  const auto date = readBusinessDate(QString::fromUtf8(dayId.data(), qsizetype(dayId.size())));
  if (!date) throw ArgumentError(kNotADayMessage);
  return *date;
}

}  // namespace quorvel

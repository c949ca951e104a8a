/*
 * Makes and recognises the names of set-aside sales files, and names the folders of saved sales
 * data. setAsideFileName and isSetAsideFileName describe the same pattern, so a change to one
 * needs the same change in the other, or saved files are no longer found.
 */
#include "core/data/sales/sales_file_names.h"

#include "core/platform/app_environment.h"
#include "core/errors/exceptions.h"
#include "core/ledger/ledger_ids.h"

#include <QRegularExpression>

namespace quorvel {

QString setAsideFileName(const QDateTime& time, bool training, const QString& suffix) {
  const QDateTime local = time.toLocalTime();
  // 5 March 2025, 09:07:02 local time, with suffix "-wal" gives
  // "ledger-2025-03-05-090702.sqlite-wal". Two files named within the same second get the same
  // name.
  const QString name = QStringLiteral("ledger-%1-%2.sqlite%3")
                           .arg(local.date().toString(QStringLiteral("yyyy-MM-dd")),
                                local.time().toString(QStringLiteral("HHmmss")), suffix);
  return training ? QStringLiteral("TRAINING-") + name : name;
}

bool isSetAsideFileName(const QString& fileName, bool training) {
  // Anchored at both ends, so "-wal" and "-shm" files and names of the other mode don't match.
  // Only the digits' places are checked, not that they form a real date.
  static const QRegularExpression real(QStringLiteral(R"(^ledger-\d{4}-\d{2}-\d{2}-\d{6}\.sqlite$)"));
  static const QRegularExpression practice(QStringLiteral(R"(^TRAINING-ledger-\d{4}-\d{2}-\d{2}-\d{6}\.sqlite$)"));
  return (training ? practice : real).match(fileName).hasMatch();
}

QString salesMonthFolderName(const QString& dayId) {
  static const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                        "July",    "August",   "September", "October", "November", "December"};
  if (!isDayId(dayId)) throw ArgumentError("not a business day id (YYYY-MM-DD)");
  const int month = dayId.mid(5, 2).toInt();
  // For "2025-11-30" the month is 11 and kMonths[10] is "November". The day id check above keeps
  // the index within the table.
  return dayId.mid(5, 2) + QLatin1Char(' ') + QLatin1String(kMonths[month - 1]);
}

QString salesDataTrainingFolder(const RunningEnvironment& running) {
  running.current();  // the folders are named only once the app runs in its environment
  return QStringLiteral("Quorvel Sales Data/TRAINING");
}

QString salesDataRootFolder(const RunningEnvironment& running, bool training) {
  running.current();
  return training ? salesDataTrainingFolder(running) : QStringLiteral("Quorvel Sales Data");
}

}  // namespace quorvel

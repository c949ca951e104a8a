#include "core/data/sales/daily_sales_sheet.h"

#include "core/data/sales/sales_file_names.h"
#include "core/errors/exceptions.h"
#include "core/ledger/ledger_ids.h"

#include <QStringDecoder>

namespace quorvel {

namespace {

// The ids become a file name and folders under Documents. A sheet may be built from a damaged
// record, so they are checked again right here, where the path is made.
void requireSafeIds(const DailySalesSheet& sheet) {
  if (!isDayId(sheet.dayId)) throw ArgumentError("dayId: not a YYYY-MM-DD day");
  if (!isChainId(sheet.chainId)) throw ArgumentError("chainId: not a chain id");
}

}  // namespace

QString DailySalesSheet::fileName() const {
  requireSafeIds(*this);
  const QString name = QString::fromStdString(dayId) + QStringLiteral("-sales-") + QString::fromStdString(chainId) +
                       QStringLiteral(".csv");
  return training ? QStringLiteral("TRAINING-") + name : name;
}

QString DailySalesSheet::folder(const RunningEnvironment& running) const {
  requireSafeIds(*this);
  const QString day = QString::fromStdString(dayId);
  return salesDataRootFolder(running, training) + QLatin1Char('/') + day.left(4) + QLatin1Char('/') +
         salesMonthFolderName(day);
}

ExportFile DailySalesSheet::exportFile(const RunningEnvironment& running) const {
  ExportFile file;
  file.relativeFolder = folder(running);
  file.fileName = fileName();
  // Reading UTF-8 into a QString drops a leading byte-order mark unless told to keep it, and
  // spreadsheets need it to read the sheet as UTF-8.
  QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
  file.textContent = QString(utf8(QByteArrayView(text.data(), qsizetype(text.size()))));
  return file;
}

}  // namespace quorvel

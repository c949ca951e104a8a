/*
 * Searches a till's folder for its sales file and day sheets, and turns a sheet's CSV text into
 * rows keyed by column name. A path from daySheetsOf goes to readDaySheet, and the money cells of
 * its rows go to sheetPence, so figures are compared in whole pence without floating point.
 * Nothing is kept between calls. Input that breaks the expected shape throws StoryFailure, while a
 * till without day sheets simply gives an empty list.
 */
#include "sales_records.h"

#include "till_process.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

namespace quorvel::e2e {

QString salesFileOf(const QString& tillFolder) {
  QStringList found;
  for (QDirIterator files(tillFolder + QStringLiteral("/Application Support"), {QStringLiteral("ledger.sqlite")},
                          QDir::Files, QDirIterator::Subdirectories);
       files.hasNext();)
    found << files.next();
  // Several matches fail just as none does, since nothing here could tell which ledger the caller
  // means.
  if (found.size() != 1)
    throw StoryFailure("expected one sales file under the till's Application Support, found: " +
                       found.join(QStringLiteral(", ")).toStdString());
  return found.front();
}

QStringList daySheetsOf(const QString& tillFolder) {
  QStringList sheets;
  const QString root = tillFolder + QStringLiteral("/Documents/Quorvel Sales Data");
  for (QDirIterator files(root, {QStringLiteral("*-sales-*.csv")}, QDir::Files, QDirIterator::Subdirectories);
       files.hasNext();) {
    const QString path = files.next();
    // Only the part below root is tested, so a till folder whose own path contains TRAINING loses
    // no sheets.
    if (!path.mid(root.size()).startsWith(QStringLiteral("/TRAINING"))) sheets << path;
  }
  // Directory iteration promises no order; sorting by path makes the result repeatable.
  sheets.sort();
  return sheets;
}

namespace {

// Splits CSV text into records of cells, quotes honoured.
std::vector<QStringList> csvRecords(const QString& text) {
  std::vector<QStringList> records;
  QStringList cells;
  QString cell;
  bool quoted = false;
  bool any = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (quoted) {
      if (c == QLatin1Char('"')) {
        // Inside quotes a doubled quotation mark stands for one: "a""b" reads as a"b. The second
        // is skipped here, or it would end the quoted part.
        if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
          cell += c;
          ++i;
        } else {
          quoted = false;
        }
      } else {
        cell += c;
      }
      continue;
    }
    if (c == QLatin1Char('"')) {
      quoted = true;
      any = true;
    } else if (c == QLatin1Char(',')) {
      cells << cell;
      cell.clear();
      any = true;
    } else if (c == QLatin1Char('\n')) {
      cells << cell;
      records.push_back(cells);
      cells.clear();
      cell.clear();
      any = false;
    } else if (c != QLatin1Char('\r')) {
      cell += c;
      any = true;
    }
  }
  // A last record without a line break is still kept; after a final line break `any` is false, so
  // no empty record is added.
  if (any) {
    cells << cell;
    records.push_back(cells);
  }
  return records;
}

}  // namespace

std::vector<SheetRow> readDaySheet(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw StoryFailure("the day sheet " + path.toStdString() + " cannot be read");
  QByteArray bytes = file.readAll();
  if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
  const std::vector<QStringList> records = csvRecords(QString::fromUtf8(bytes));
  if (records.empty()) throw StoryFailure("the day sheet " + path.toStdString() + " is empty");
  const QStringList& header = records.front();
  std::vector<SheetRow> rows;
  for (std::size_t r = 1; r < records.size(); ++r) {
    if (records[r].size() != header.size())
      throw StoryFailure("line " + std::to_string(r + 1) + " of the day sheet has " +
                         std::to_string(records[r].size()) + " cells, its header " + std::to_string(header.size()));
    SheetRow row;
    for (qsizetype c = 0; c < header.size(); ++c) row.insert(header.at(c), records[r].at(c));
    rows.push_back(row);
  }
  return rows;
}

long long sheetPence(const QString& figure) {
  static const QRegularExpression money(QStringLiteral("^(-?)(\\d+)(?:\\.(\\d{1,2}))?$"));
  const auto match = money.match(figure);
  if (!match.hasMatch()) throw StoryFailure("\"" + figure.toStdString() + "\" is not a sheet figure");
  // Padding on the right makes "12.5" read as 50 pence, giving 1250, and "3" as 300. The sign is
  // applied last because the 0 of "-0.50" cannot carry it.
  const QString fraction = match.captured(3).leftJustified(2, QLatin1Char('0'));
  const long long pence = match.captured(2).toLongLong() * 100 + fraction.toLongLong();
  return match.captured(1).isEmpty() ? pence : -pence;
}

}  // namespace quorvel::e2e

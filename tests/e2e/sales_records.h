#pragma once

// What a till leaves on disk, read from outside after the story: its sales file and the day
// sheets the records export saved into Documents.

#include <QMap>
#include <QString>
#include <QStringList>

#include <vector>

namespace quorvel::e2e {

// The till's real sales file (Application Support/quorvel/<restaurant>/ledger.sqlite); throws
// StoryFailure unless there is exactly one.
QString salesFileOf(const QString& tillFolder);

// The day sheets the till saved (Documents/"Quorvel Sales Data", training ones left out).
QStringList daySheetsOf(const QString& tillFolder);

// One line of a day sheet, by column name.
using SheetRow = QMap<QString, QString>;

// A day sheet's rows under its header: the byte-order mark dropped, quoted cells (commas,
// quotation marks and line breaks inside) read back. Throws StoryFailure for a row whose cell
// count is not the header's.
std::vector<SheetRow> readDaySheet(const QString& path);

// Pence from a sheet figure ("12.50", "-0.50", "3"); throws StoryFailure for anything else.
long long sheetPence(const QString& figure);

}  // namespace quorvel::e2e

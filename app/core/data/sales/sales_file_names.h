#pragma once

#include <QDateTime>
#include <QString>

namespace quorvel {

class RunningEnvironment;

// Names of saved sales files and of the sales data folders under Documents.

// "ledger-YYYY-MM-DD-HHMMSS.sqlite" + suffix from the time's local fields; "TRAINING-" in front
// for the training file. A side file passes its suffix ("-wal", "-shm"), which follows ".sqlite".
QString setAsideFileName(const QDateTime& time, bool training, const QString& suffix = {});

// Whether a whole file name is a set-aside sales file name of the given mode (side files are not).
bool isSetAsideFileName(const QString& fileName, bool training);

// "11 November" for "2025-11-30". Throws ArgumentError unless the day id is a real YYYY-MM-DD
// date, since the result becomes a folder name.
QString salesMonthFolderName(const QString& dayId);

// Both throw StateError "No environment: Quorvel was not started through runQuorvel." before the
// app has entered its environment.
QString salesDataTrainingFolder(const RunningEnvironment& running);  // "Quorvel Sales Data/TRAINING"
// "Quorvel Sales Data", or the training folder
QString salesDataRootFolder(const RunningEnvironment& running, bool training);

}  // namespace quorvel

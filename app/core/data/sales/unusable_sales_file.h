#pragma once

#include "core/ledger/ledger_database.h"
#include "core/platform/downloads_sink_io.h"

#include <QDateTime>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

// Where a sales file that can't be used unchanged goes: a file of an older format is replaced
// at once; an unreadable one (damaged, another restaurant's, the other mode's) is held until
// someone starts new sales records.
enum class SetAsideSalesFile { olderVersion, unreadable };

QString setAsideKindFolderName(SetAsideSalesFile kind);  // "older-version", "unreadable"
// The folders and texts that name Documents need the running environment (StateError before).
// Below Documents: "Quorvel Sales Data - Set Aside[/TRAINING]/<kind folder>".
QString setAsideFolder(const RunningEnvironment& running, SetAsideSalesFile kind, bool training);
// For staff: "Documents › Quorvel Sales Data - Set Aside › unreadable".
QString setAsideLocation(const RunningEnvironment& running, SetAsideSalesFile kind, bool training);

// Saves copies into Documents: the device's one writer of the process in the app; tests pass their
// own.
using SaveToDocuments = std::function<QCoro::Task<void>(std::vector<ExportFile>)>;
SaveToDocuments deviceDocumentsSaver(std::shared_ptr<ProcessState> process);

// A notice for staff that an open produced (shown once by the app shell).
using TellStaff = std::function<void(const QString& text)>;

// Called once a file found damaged while open has been closed and set aside (or the setting
// aside failed, which was reported): the caller opens its sales files again, so that staff see
// the held file at once.
using DamagedFileSetAside = std::function<void()>;

QString olderVersionSavedNotice(const RunningEnvironment& running, bool training);

// Copies the file and its side files into Documents (size and digest verified, an existing
// copy never replaced: a name already taken there moves on to the next free second), then moves
// them on the device into older-version or unreadable/held under the copy's name.
// The copy comes first, so a failure leaves the file where it was. Throws
// SalesFileNotSetAsideException with the reason appended.
QCoro::Task<void> setAsideSalesFile(QString path, QDateTime time, bool training, SetAsideSalesFile kind,
                                    SaveToDocuments save, RunningEnvironment running);

// Moves a sales file with its "-wal" and "-shm" to `to`, creating the folder; never replaces
// anything (FileSystemException "A file of this name is already there, so nothing was moved").
void setAsideLedgerFile(const QString& from, const QString& to);
// Moves leftover side files of a missing file at `path` beside `target`.
void adoptStraySideFiles(const QString& path, const QString& target);

// The latest file held in <folder of path>/unreadable/held for the mode, or none.
std::optional<QString> heldSalesFile(const QString& path, bool training);
// The latest file of the mode in <folder of path>/older-version, or none.
std::optional<QString> newestOlderVersionFile(const QString& path, bool training);

// Opens a sales file, setting aside one that can't be used: an older one is replaced by a new
// file (and staff told where it went, at the latest by the next open should a crash come
// between); an unreadable one is held and the open fails with SalesFileSetAsideException for as
// long as it is held; a newer one stops the open untouched. An opened file that names a held file
// it replaced finishes moving that file out of unreadable/held. A file found damaged later is set
// aside, then `afterSetAside` runs.
QCoro::Task<std::shared_ptr<LedgerDatabase>> openLedgerFile(QString path, std::string appVersion,
                                                            std::string businessId, std::string registerId,
                                                            TellStaff tell, bool training, SaveToDocuments save,
                                                            RunningEnvironment running,
                                                            DamagedFileSetAside afterSetAside = {});

// Creates a new file that names the held file it replaces (built beside `path` and moved there
// whole), then moves the held file from unreadable/held to unreadable. StateError when nothing
// is held.
void startNewLedgerFile(const QString& path, const std::string& actorName, const std::string& appVersion,
                        const std::string& businessId, const std::string& registerId, bool training,
                        const std::string& actorUid);

// startNewLedgerFile for the restaurant's own file of the mode.
void startNewSalesFile(ProcessState& process, const std::string& businessId, const std::string& actorName,
                       bool training, const std::string& uid);

}  // namespace quorvel

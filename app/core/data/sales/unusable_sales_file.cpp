#include "core/data/sales/unusable_sales_file.h"

#include "core/data/sales/sales_file_exceptions.h"
#include "core/data/sales/sales_file_location.h"
#include "core/data/sales/sales_file_names.h"
#include "core/reporting/error_reporter.h"
#include "core/errors/error_types.h"
#include "core/errors/file_error.h"
#include "core/ledger/ledger_exceptions.h"
#include "core/ledger/ledger_file.h"
#include "core/platform/clock.h"
#include "core/platform/folder_sync.h"
#include "core/platform/sales_data_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace quorvel {

namespace {

const QString kWal = QStringLiteral("-wal");
const QString kShm = QStringLiteral("-shm");

QString folderOf(const QString& path) { return QFileInfo(path).absolutePath(); }

QString heldFolderOf(const QString& path) { return folderOf(path) + QStringLiteral("/unreadable/held"); }
QString unreadableFolderOf(const QString& path) { return folderOf(path) + QStringLiteral("/unreadable"); }
QString olderVersionFolderOf(const QString& path) { return folderOf(path) + QStringLiteral("/older-version"); }

bool pathTaken(const QString& path) { return QFileInfo::exists(path) || QFileInfo(path).isSymLink(); }

// A new file that replaces a held one is built here, beside its place, and moved there whole.
QString startingFileOf(const QString& path) { return path + QStringLiteral(".starting"); }
// Present from just before an older-version file is moved until staff have been told where it went.
QString olderVersionNoticeOf(const QString& path) { return path + QStringLiteral(".older-version-saved"); }

void refuseTaken(const QString& target) {
  if (pathTaken(target)) throw FileSystemException("A file of this name is already there, so nothing was moved");
}

// The target was checked to be free just before; the system's reason travels with a failure.
void renameOrThrow(const QString& from, const QString& to) {
  std::error_code error;
  std::filesystem::rename(std::filesystem::path(from.toStdU16String()), std::filesystem::path(to.toStdU16String()),
                          error);
  if (error) throw fileErrorFromSystem("Couldn't move " + from.toStdString(), error);
}

// The new names flushed before the old ones' removal: a power cut between the two leaves the
// file under both names, never under none.
void syncMove(const QString& from, const QString& to) {
  syncFolder(folderOf(to));
  if (folderOf(from) != folderOf(to)) syncFolder(folderOf(from));
}

// Whether there was any to move.
bool moveSideFiles(const QString& from, const QString& to) {
  bool moved = false;
  for (const QString& suffix : {kWal, kShm}) {
    if (!QFileInfo::exists(from + suffix)) continue;
    refuseTaken(to + suffix);
    renameOrThrow(from + suffix, to + suffix);
    moved = true;
  }
  return moved;
}

// Moves the file a new one replaced from unreadable/held into unreadable, with its side files,
// or the side files a cut-short move left behind.
void finishReplacement(const QString& path, const QString& replacedName) {
  const QString from = heldFolderOf(path) + QLatin1Char('/') + replacedName;
  const QString to = unreadableFolderOf(path) + QLatin1Char('/') + replacedName;
  if (QFileInfo::exists(from)) {
    setAsideLedgerFile(from, to);
  } else if (QFileInfo::exists(to)) {
    adoptStraySideFiles(from, to);
  }
}

// A file that names the held file it replaced finishes that file's move, should a crash have cut
// it short. A failure is reported; it never keeps a good file from opening.
void finishReplacementNamedBy(LedgerDatabase& database, const QString& path, bool training) {
  const auto replaced = database.replacesFile();
  if (!replaced) return;
  const QString name = QString::fromStdString(*replaced);
  if (!isSetAsideFileName(name, training)) return;  // read from the file: only ever a plain set-aside name
  try {
    finishReplacement(path, name);
  } catch (...) {
    ErrorReporter::report(std::current_exception(), {}, QStringLiteral("sales set aside: unreadable"));
  }
}

void removeOrThrow(const QString& file) {
  if (pathTaken(file) && !QFile::remove(file))
    throw FileSystemException("Couldn't remove " + file.toStdString());
}

// The latest (greatest) set-aside name of the mode among the plain files of a folder.
std::optional<QString> latestSetAsideIn(const QString& folder, bool training) {
  const QDir dir(folder);
  if (!dir.exists()) return std::nullopt;
  std::optional<QString> latest;
  for (const QFileInfo& entry : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
    if (!isSetAsideFileName(entry.fileName(), training)) continue;
    if (!latest || entry.fileName() > QFileInfo(*latest).fileName()) latest = entry.absoluteFilePath();
  }
  return latest;
}

// The text that explains a failed copy or move to staff.
QString reasonOf(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const FileSystemException& e) {
    return QString::fromStdString(e.osMessage().empty() ? e.what() : e.osMessage()).trimmed();
  } catch (const std::exception& e) {
    return QString::fromStdString(e.what()).trimmed();
  } catch (...) {
    return {};
  }
}

QString withReason(const QString& sentence, const std::exception_ptr& error) {
  const QString reason = reasonOf(error);
  return reason.isEmpty() ? sentence : sentence + QStringLiteral(" Reason: ") + reason;
}

QString copyFailedText(SetAsideSalesFile kind, const QString& location) {
  return kind == SetAsideSalesFile::olderVersion
             ? QStringLiteral("Couldn't save the older version's sales to ") + location +
                   QStringLiteral(", so a new sales file was not started. Nothing was changed. Try again.")
             : QStringLiteral("Couldn't save a copy of the sales records to ") + location +
                   QStringLiteral(". Nothing was changed. Try again.");
}

QString moveFailedText(SetAsideSalesFile kind, const QString& location) {
  return kind == SetAsideSalesFile::olderVersion
             ? QStringLiteral("The older version's sales were saved to ") + location +
                   QStringLiteral(", but the old file couldn't be moved, so a new sales file was not started. Try again.")
             : QStringLiteral("A copy of the sales records was saved to ") + location +
                   QStringLiteral(", but the file on this device couldn't be moved. Try again.");
}

QString heldText(const RunningEnvironment& running, bool training) {
  return (training ? QStringLiteral("The training sales records") : QStringLiteral("The sales records")) +
         QStringLiteral(" on this device could not be opened. A copy was saved to ") +
         setAsideLocation(running, SetAsideSalesFile::unreadable, training) + QStringLiteral(".");
}

// A file found damaged while open: closed at once and sent the damaged file's way, so the next
// open finds it held. A failure of the setting aside was reported where it happened.
QCoro::Task<void> setAsideDamagedFile(std::weak_ptr<LedgerDatabase> opened, QString path, bool training,
                                      SaveToDocuments save, RunningEnvironment running,
                                      DamagedFileSetAside afterSetAside) {
  if (auto database = opened.lock(); database && !database->isDisposed()) database->dispose();
  if (QFileInfo::exists(path)) {
    try {
      co_await setAsideSalesFile(path, Clock::current().now().toLocalDateTime(), training,
                                 SetAsideSalesFile::unreadable, std::move(save), running);
    } catch (const SalesFileNotSetAsideException&) {
    }
  }
  if (afterSetAside) afterSetAside();
}

std::shared_ptr<LedgerDatabase> watchedForDamage(std::unique_ptr<LedgerDatabase> opened, const QString& path,
                                                 bool training, const SaveToDocuments& save,
                                                 const RunningEnvironment& running,
                                                 const DamagedFileSetAside& afterSetAside) {
  std::shared_ptr<LedgerDatabase> database(std::move(opened));
  std::weak_ptr<LedgerDatabase> weak = database;
  database->onDamage([weak, path, training, save, running, afterSetAside](const SqliteException& cause) {
    ErrorReporter::report(std::make_exception_ptr(cause), {}, QStringLiteral("unreadable sales file"));
    setAsideDamagedFile(weak, path, training, save, running, afterSetAside);
  });
  return database;
}

// What every successful open does before the file is handed out: it is watched for damage, a
// replacement that a crash cut short is finished, and a notice still owed is told.
std::shared_ptr<LedgerDatabase> readyToUse(std::unique_ptr<LedgerDatabase> file, const QString& path, bool training,
                                           const SaveToDocuments& save, const RunningEnvironment& running,
                                           const TellStaff& tell, const DamagedFileSetAside& afterSetAside) {
  auto database = watchedForDamage(std::move(file), path, training, save, running, afterSetAside);
  finishReplacementNamedBy(*database, path, training);
  const QString owed = olderVersionNoticeOf(path);
  if (QFileInfo::exists(owed)) {
    if (tell) tell(olderVersionSavedNotice(running, training));
    QFile::remove(owed);
  }
  return database;
}

void oweOlderVersionNotice(const QString& path) {
  QFile marker(olderVersionNoticeOf(path));
  if (!marker.open(QIODevice::WriteOnly)) throw FileSystemException("Couldn't write " + marker.fileName().toStdString());
}

}  // namespace

QString setAsideKindFolderName(SetAsideSalesFile kind) {
  return kind == SetAsideSalesFile::olderVersion ? QStringLiteral("older-version") : QStringLiteral("unreadable");
}

QString setAsideFolder(const RunningEnvironment& running, SetAsideSalesFile kind, bool training) {
  const QString root = setAsideRootFolder(running);
  return (training ? root + QStringLiteral("/TRAINING") : root) + QLatin1Char('/') + setAsideKindFolderName(kind);
}

QString setAsideLocation(const RunningEnvironment& running, SetAsideSalesFile kind, bool training) {
  QString folder = setAsideFolder(running, kind, training);
  return QStringLiteral("Documents › ") + folder.replace(QLatin1Char('/'), QStringLiteral(" › "));
}

SaveToDocuments deviceDocumentsSaver(std::shared_ptr<ProcessState> process) {
  return [process](std::vector<ExportFile> files) -> QCoro::Task<void> {
    auto saving = saveExportFiles(std::move(files), process);
    co_await std::move(saving);
  };
}

QString olderVersionSavedNotice(const RunningEnvironment& running, bool training) {
  return (training ? QStringLiteral("Training sales from the older version were saved to ")
                   : QStringLiteral("Sales from the older version were saved to ")) +
         setAsideLocation(running, SetAsideSalesFile::olderVersion, training) + QStringLiteral(".");
}

QCoro::Task<void> setAsideSalesFile(QString path, QDateTime time, bool training, SetAsideSalesFile kind,
                                    SaveToDocuments save, RunningEnvironment running) {
  const QString location = setAsideLocation(running, kind, training);
  const QString kindFolder = setAsideKindFolderName(kind);
  std::exception_ptr copyError;
  // A copy of that name already in Documents (from an attempt cut short within the same second)
  // is kept, and the copy takes the next free name, a second later.
  constexpr int kNamesTried = 60;
  for (int next = 0; next < kNamesTried; ++next) {
    const QDateTime named = time.addSecs(next);
    std::vector<ExportFile> copies;
    for (const QString& file : ledgerFileSet(path)) {
      const QString suffix = file.mid(path.size());  // "", "-wal" or "-shm"
      ExportFile copy;
      copy.relativeFolder = setAsideFolder(running, kind, training);
      copy.fileName = setAsideFileName(named, training, suffix);
      copy.sourcePath = file;
      copy.keepIfExistsMessage = QStringLiteral("A file of this name is already in ") + location +
                                 QStringLiteral(", so it was not replaced. Try again.");
      copy.verifyCopy = true;
      copies.push_back(std::move(copy));
    }
    copyError = nullptr;
    bool nameTaken = false;
    try {
      co_await save(std::move(copies));
    } catch (const ExportFileKeptException&) {
      copyError = std::current_exception();
      nameTaken = true;
    } catch (...) {
      copyError = std::current_exception();
    }
    if (!nameTaken) {
      time = named;
      break;
    }
  }
  if (copyError) {
    ErrorReporter::report(copyError, {}, QStringLiteral("sales copy: ") + kindFolder);
    throw SalesFileNotSetAsideException(withReason(copyFailedText(kind, location), copyError).toStdString());
  }

  const QString targetFolder =
      kind == SetAsideSalesFile::olderVersion ? olderVersionFolderOf(path) : heldFolderOf(path);
  try {
    setAsideLedgerFile(path, targetFolder + QLatin1Char('/') + setAsideFileName(time, training));
  } catch (...) {
    const auto moveError = std::current_exception();
    ErrorReporter::report(moveError, {}, QStringLiteral("sales set aside: ") + kindFolder);
    throw SalesFileNotSetAsideException(withReason(moveFailedText(kind, location), moveError).toStdString());
  }
}

void setAsideLedgerFile(const QString& from, const QString& to) {
  refuseTaken(to);
  refuseTaken(to + kWal);
  refuseTaken(to + kShm);
  createFolderSynced(folderOf(to));
  renameOrThrow(from, to);
  moveSideFiles(from, to);
  syncMove(from, to);
}

void adoptStraySideFiles(const QString& path, const QString& target) {
  if (QFileInfo::exists(path)) return;
  if (moveSideFiles(path, target)) syncMove(path, target);
}

std::optional<QString> heldSalesFile(const QString& path, bool training) {
  return latestSetAsideIn(heldFolderOf(path), training);
}

std::optional<QString> newestOlderVersionFile(const QString& path, bool training) {
  return latestSetAsideIn(olderVersionFolderOf(path), training);
}

QCoro::Task<std::shared_ptr<LedgerDatabase>> openLedgerFile(QString path, std::string appVersion,
                                                            std::string businessId, std::string registerId,
                                                            TellStaff tell, bool training, SaveToDocuments save,
                                                            RunningEnvironment running,
                                                            DamagedFileSetAside afterSetAside) {
  if (QFileInfo::exists(path)) {
    std::optional<SetAsideSalesFile> setAside;
    try {
      co_return readyToUse(LedgerDatabase::open(path, appVersion, businessId, registerId, training), path, training,
                           save, running, tell, afterSetAside);
    } catch (const OlderLedgerFormatException&) {
      setAside = SetAsideSalesFile::olderVersion;
    } catch (const DamagedLedgerFileException& damaged) {
      const auto reported = damaged.cause() ? std::make_exception_ptr(*damaged.cause()) : std::current_exception();
      ErrorReporter::report(reported, {}, QStringLiteral("unreadable sales file"));
      setAside = SetAsideSalesFile::unreadable;
    } catch (const LedgerMismatchException&) {
      ErrorReporter::report(std::current_exception(), {}, QStringLiteral("unreadable sales file"));
      setAside = SetAsideSalesFile::unreadable;
    }
    // The notice is owed from before the move: a crash after it is told at the next open.
    const bool owedBefore = QFileInfo::exists(olderVersionNoticeOf(path));
    const bool older = *setAside == SetAsideSalesFile::olderVersion;
    if (older) oweOlderVersionNotice(path);
    std::exception_ptr notSetAside;
    try {
      co_await setAsideSalesFile(path, Clock::current().now().toLocalDateTime(), training, *setAside, save, running);
    } catch (...) {
      notSetAside = std::current_exception();
    }
    if (notSetAside) {
      if (older && !owedBefore) QFile::remove(olderVersionNoticeOf(path));  // nothing moved
      std::rethrow_exception(notSetAside);
    }
  }

  const auto held = heldSalesFile(path, training);
  if (!QFileInfo::exists(path)) {
    if (held) {
      adoptStraySideFiles(path, *held);
    } else if (const auto older = newestOlderVersionFile(path, training)) {
      adoptStraySideFiles(path, *older);
    }
  }
  if (held) throw SalesFileSetAsideException(training, heldText(running, training).toStdString());

  co_return readyToUse(LedgerDatabase::open(path, appVersion, businessId, registerId, training), path, training, save,
                       running, tell, afterSetAside);
}

void startNewLedgerFile(const QString& path, const std::string& actorName, const std::string& appVersion,
                        const std::string& businessId, const std::string& registerId, bool training,
                        const std::string& actorUid) {
  const auto held = heldSalesFile(path, training);
  if (!held) {
    throw StateError("No sales file is held at " + path.toStdString() + ": nothing to replace.");
  }
  adoptStraySideFiles(path, *held);
  const QString heldName = QFileInfo(*held).fileName();
  // Built whole beside its place and only then moved there: a crash on the way leaves the held
  // file held and no file at the path, never a file that has lost the link to the one it replaces.
  const QString starting = startingFileOf(path);
  for (const QString& suffix : {QString(), kWal, kShm, QStringLiteral("-journal")}) removeOrThrow(starting + suffix);
  LedgerDatabase::open(starting, appVersion, businessId, registerId, training,
                       LedgerReplacement{heldName.toStdString(), actorName, actorUid})
      ->dispose();
  // Closing copied the log into the file; one still beside it would be left behind by the move.
  if (pathTaken(starting + kWal)) throw FileSystemException("Couldn't finish the new sales file");
  setAsideLedgerFile(starting, path);
  // A crash before this is finished by the next open, which finds the new file naming the held one.
  finishReplacement(path, heldName);
}

void startNewSalesFile(ProcessState& process, const std::string& businessId, const std::string& actorName,
                       bool training, const std::string& uid) {
  const LedgerFileRecord file = ledgerFileFor(process, businessId, training);
  startNewLedgerFile(file.path, actorName, file.appVersion, businessId, file.registerId, training, uid);
}

}  // namespace quorvel

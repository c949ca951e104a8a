#include "core/data/sales/unusable_sales_file.h"

#include "core/data/sales/sales_file_exceptions.h"
#include "core/data/sales/sales_file_location.h"
#include "core/data/sales/sales_file_names.h"
#include "core/errors/error_reporter.h"
#include "core/errors/error_types.h"
#include "core/errors/file_error.h"
#include "core/ledger/ledger_exceptions.h"
#include "core/ledger/ledger_file.h"
#include "core/platform/clock.h"
#include "core/platform/sales_data_folder.h"

#include <QDir>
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

void moveSideFiles(const QString& from, const QString& to) {
  for (const QString& suffix : {kWal, kShm}) {
    if (!QFileInfo::exists(from + suffix)) continue;
    refuseTaken(to + suffix);
    renameOrThrow(from + suffix, to + suffix);
  }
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

QString heldText(bool training) {
  return (training ? QStringLiteral("The training sales records") : QStringLiteral("The sales records")) +
         QStringLiteral(" on this device could not be opened. A copy was saved to ") +
         setAsideLocation(SetAsideSalesFile::unreadable, training) + QStringLiteral(".");
}

// A file found damaged while open: closed at once and sent the damaged file's way, so the next
// open finds it held. A failure of the setting aside was reported where it happened.
QCoro::Task<void> setAsideDamagedFile(std::weak_ptr<LedgerDatabase> opened, QString path, bool training,
                                      SaveToDocuments save) {
  if (auto database = opened.lock(); database && !database->isDisposed()) database->dispose();
  if (!QFileInfo::exists(path)) co_return;
  try {
    co_await setAsideSalesFile(path, Clock::current().now().toLocalDateTime(), training, SetAsideSalesFile::unreadable,
                               std::move(save));
  } catch (const SalesFileNotSetAsideException&) {
  }
}

std::shared_ptr<LedgerDatabase> watchedForDamage(std::unique_ptr<LedgerDatabase> opened, const QString& path,
                                                 bool training, const SaveToDocuments& save) {
  std::shared_ptr<LedgerDatabase> database(std::move(opened));
  std::weak_ptr<LedgerDatabase> weak = database;
  database->onDamage([weak, path, training, save](const SqliteException& cause) {
    ErrorReporter::report(std::make_exception_ptr(cause), {}, QStringLiteral("unreadable sales file"));
    setAsideDamagedFile(weak, path, training, save);
  });
  return database;
}

}  // namespace

QString setAsideKindFolderName(SetAsideSalesFile kind) {
  return kind == SetAsideSalesFile::olderVersion ? QStringLiteral("older-version") : QStringLiteral("unreadable");
}

QString setAsideFolder(SetAsideSalesFile kind, bool training) {
  const QString root = setAsideRootFolder();
  return (training ? root + QStringLiteral("/TRAINING") : root) + QLatin1Char('/') + setAsideKindFolderName(kind);
}

QString setAsideLocation(SetAsideSalesFile kind, bool training) {
  QString folder = setAsideFolder(kind, training);
  return QStringLiteral("Documents › ") + folder.replace(QLatin1Char('/'), QStringLiteral(" › "));
}

SaveToDocuments deviceDocumentsSaver() {
  return [](std::vector<ExportFile> files) -> QCoro::Task<void> { co_await saveExportFiles(std::move(files)); };
}

QString olderVersionSavedNotice(bool training) {
  return (training ? QStringLiteral("Training sales from the older version were saved to ")
                   : QStringLiteral("Sales from the older version were saved to ")) +
         setAsideLocation(SetAsideSalesFile::olderVersion, training) + QStringLiteral(".");
}

QCoro::Task<void> setAsideSalesFile(QString path, QDateTime time, bool training, SetAsideSalesFile kind,
                                    SaveToDocuments save) {
  const QString location = setAsideLocation(kind, training);
  const QString kindFolder = setAsideKindFolderName(kind);
  std::vector<ExportFile> copies;
  for (const QString& file : ledgerFileSet(path)) {
    const QString suffix = file.mid(path.size());  // "", "-wal" or "-shm"
    ExportFile copy;
    copy.relativeFolder = setAsideFolder(kind, training);
    copy.fileName = setAsideFileName(time, training, suffix);
    copy.sourcePath = file;
    copy.keepIfExistsMessage =
        QStringLiteral("A file of this name is already in ") + location + QStringLiteral(", so it was not replaced. Try again.");
    copy.verifyCopy = true;
    copies.push_back(std::move(copy));
  }
  std::exception_ptr copyError;
  try {
    co_await save(std::move(copies));
  } catch (...) {
    copyError = std::current_exception();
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
  const QString folder = folderOf(to);
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(folder.toStdU16String()), error);
  if (error) throw fileErrorFromSystem("Couldn't create the folder " + folder.toStdString(), error);
  renameOrThrow(from, to);
  moveSideFiles(from, to);
}

void adoptStraySideFiles(const QString& path, const QString& target) {
  if (QFileInfo::exists(path)) return;
  moveSideFiles(path, target);
}

std::optional<QString> heldSalesFile(const QString& path, bool training) {
  return latestSetAsideIn(heldFolderOf(path), training);
}

std::optional<QString> newestOlderVersionFile(const QString& path, bool training) {
  return latestSetAsideIn(olderVersionFolderOf(path), training);
}

QCoro::Task<std::shared_ptr<LedgerDatabase>> openLedgerFile(QString path, std::string appVersion,
                                                            std::string businessId, std::string registerId,
                                                            TellStaff tell, bool training, SaveToDocuments save) {
  bool olderSaved = false;
  if (QFileInfo::exists(path)) {
    std::optional<SetAsideSalesFile> setAside;
    try {
      co_return watchedForDamage(LedgerDatabase::open(path, appVersion, businessId, registerId, training), path, training,
                                 save);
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
    co_await setAsideSalesFile(path, Clock::current().now().toLocalDateTime(), training, *setAside, save);
    olderSaved = *setAside == SetAsideSalesFile::olderVersion;
  }

  const auto held = heldSalesFile(path, training);
  if (!QFileInfo::exists(path)) {
    if (held) {
      adoptStraySideFiles(path, *held);
    } else if (const auto older = newestOlderVersionFile(path, training)) {
      adoptStraySideFiles(path, *older);
    }
  }
  if (held) throw SalesFileSetAsideException(training, heldText(training).toStdString());

  auto database =
      watchedForDamage(LedgerDatabase::open(path, appVersion, businessId, registerId, training), path, training, save);
  if (olderSaved && tell) tell(olderVersionSavedNotice(training));
  co_return database;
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
  LedgerDatabase::open(path, appVersion, businessId, registerId, training,
                       LedgerReplacement{heldName.toStdString(), actorName, actorUid})
      ->dispose();
  setAsideLedgerFile(*held, unreadableFolderOf(path) + QLatin1Char('/') + heldName);
}

void startNewSalesFile(const std::string& businessId, const std::string& actorName, bool training,
                       const std::string& uid) {
  const LedgerFileRecord file = ledgerFileFor(businessId, training);
  startNewLedgerFile(file.path, actorName, file.appVersion, businessId, file.registerId, training, uid);
}

}  // namespace quorvel

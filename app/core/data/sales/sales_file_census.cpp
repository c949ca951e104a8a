/*
 * Finds the restaurants that have real sales on this device by going through the folders below the
 * sales files root, where each folder name is taken as a business id. candidatesOf lists a
 * folder's real files, tiesDevice answers for one file and turns its errors into "tied", and the
 * first file that ties settles the restaurant. Training files are not looked at.
 */
#include "core/data/sales/sales_file_census.h"

#include "core/data/sales/sales_file_location.h"
#include "core/data/sales/sales_file_names.h"
#include "core/ledger/ledger_exceptions.h"
#include "core/ledger/ledger_file.h"
#include "core/platform/folder_roots.h"

#include <QDir>

namespace quorvel {
namespace {

QStringList candidatesOf(const QDir& restaurant) {
  // The main file has to stay first: the caller takes index 0 as the main file. It is listed
  // without checking that it exists, while a missing set-aside folder just adds nothing.
  QStringList candidates{restaurant.filePath(ledgerFileName(false))};
  for (const char* folder : {"older-version", "unreadable", "unreadable/held"}) {
    const QDir setAside(restaurant.filePath(QLatin1String(folder)));
    for (const QString& name : setAside.entryList(QDir::Files, QDir::Name))
      if (isSetAsideFileName(name, false)) candidates << setAside.filePath(name);
  }
  return candidates;
}

bool tiesDevice(const QString& path, bool isMainFile, const std::string& businessId, const CensusErrorSink& report) {
  const std::string context = "device census: " + businessId;
  try {
    return ledgerFileHoldsCashIn(path, businessId);
  } catch (const LedgerFormatException&) {
    // Counts as tied without a report, for the main file and set-aside copies alike.
    return true;
  } catch (const DamagedLedgerFileException& error) {
    // SQLite's own error says what is wrong with the file; the wrapper only that it is damaged.
    if (isMainFile && report) report(error.cause() ? std::make_exception_ptr(*error.cause()) : std::current_exception(), context);
    return true;
  } catch (const std::exception&) {
    // Unlike damage, any other error is reported for set-aside copies too.
    if (report) report(std::current_exception(), context);
    return true;
  }
}

}  // namespace

std::set<std::string> restaurantsTiedToDevice(const FolderRoots& roots, const CensusErrorSink& report) {
  std::set<std::string> tied;
  const QDir root(salesFilesRoot(roots.applicationSupport()));
  if (!root.exists()) return tied;
  for (const QString& name : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
    const std::string businessId = name.toStdString();
    const QStringList candidates = candidatesOf(QDir(root.filePath(name)));
    for (int i = 0; i < candidates.size(); ++i) {
      if (tiesDevice(candidates[i], i == 0, businessId, report)) {
        tied.insert(businessId);
        break;
      }
    }
  }
  return tied;
}

}  // namespace quorvel

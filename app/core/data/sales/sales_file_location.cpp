/*
 * Builds the paths of a restaurant's sales files and gathers what opening one needs. ledgerFileFor
 * joins the pieces: it makes sure the folder exists, then returns the app version, the file's path
 * and the device id. It creates the folder but not the file.
 */
#include "core/data/sales/sales_file_location.h"

#include "core/errors/error_types.h"
#include "core/ledger/ledger_ids.h"
#include "core/platform/device_id.h"
#include "core/platform/folder_sync.h"
#include "core/platform/folder_roots.h"
#include "core/providers/process_state.h"


namespace quorvel {

QString salesFilesRoot(const QString& applicationSupport) {
  return applicationSupport + QStringLiteral("/quorvel");
}

QString businessLedgerFolder(const QString& applicationSupport, const std::string& businessId) {
  // Checked before the id is joined to the path, so an id with a slash or dots can't lead outside
  // the sales files root.
  requireLedgerBusinessId(businessId);
  return salesFilesRoot(applicationSupport) + QLatin1Char('/') + QString::fromStdString(businessId);
}

QString ledgerFileName(bool training) {
  return training ? QStringLiteral("training-ledger.sqlite") : QStringLiteral("ledger.sqlite");
}

std::string ledgerAppVersion() { return std::string(QUORVEL_VERSION) + "+" + QUORVEL_BUILD_NUMBER; }

LedgerFileRecord ledgerFileFor(ProcessState& process, const std::string& businessId, bool training) {
  const QString folder = businessLedgerFolder(process.part<FolderRoots>().applicationSupport(), businessId);
  // Synced into its parents: a power cut must not take away the folder of a file that took sales.
  createFolderSynced(folder);
  return LedgerFileRecord{ledgerAppVersion(), folder + QLatin1Char('/') + ledgerFileName(training),
                          loadOrCreateDeviceId(process)};
}

}  // namespace quorvel

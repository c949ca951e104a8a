#pragma once

#include <QString>

#include <string>

namespace quorvel {

class ProcessState;

// Where a restaurant's sales files lie: <application support>/quorvel/<business id>/ holds
// "ledger.sqlite" and "training-ledger.sqlite" with their side files, and the folders
// "older-version", "unreadable" and "unreadable/held" of files set aside.

// Throws StateError for a business id that cannot name a folder (only letters, digits, _ and -).
QString businessLedgerFolder(const QString& applicationSupport, const std::string& businessId);
QString salesFilesRoot(const QString& applicationSupport);  // <application support>/quorvel

QString ledgerFileName(bool training);  // "ledger.sqlite" or "training-ledger.sqlite"

// What opening a restaurant's sales file needs.
struct LedgerFileRecord {
  std::string appVersion;  // version "+" build number
  QString path;
  std::string registerId;  // this device's id
};

// The file of a restaurant and mode, creating its folder (FileSystemException when it cannot);
// the register is the device id kept in the process's device preferences.
LedgerFileRecord ledgerFileFor(ProcessState& process, const std::string& businessId, bool training);

// The running app's version and build, as written into new sales files ("2.2.0+21").
std::string ledgerAppVersion();

}  // namespace quorvel

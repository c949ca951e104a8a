#pragma once

#include <QString>
#include <QTemporaryDir>

#include <string>

namespace quorvel::testing {

// A fresh folder for the sales files of one test.
class LedgerTestFolder {
 public:
  QString path(const QString& name = QStringLiteral("ledger.sqlite")) const { return dir_.filePath(name); }

 private:
  QTemporaryDir dir_;
};

// Runs statements on a file through a plain connection, as another tool would (no checks).
void execOnFile(const QString& path, const std::string& sql);

// Every row of every table, as text, to compare a file before and after a refused write.
std::string dumpLedgerRows(const QString& path);

}  // namespace quorvel::testing

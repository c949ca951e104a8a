// Appending one fiscal event per transaction, against the floor it stands on: a bare INSERT and
// COMMIT into a plain table of a file in the same folder, with the same journal and sync settings.
// The ratio is what the chain, the rules and the canonical payload cost on top of the disk.

#include "interleaved.h"

#include "core/ledger/fiscal_event_kinds.h"
#include "core/ledger/ledger_database.h"
#include "core/platform/sqlite_database.h"

#include <QCoreApplication>
#include <QTemporaryDir>

using namespace quorvel;

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  QTemporaryDir folder;

  auto bare = SqliteDatabase::open(folder.filePath(QStringLiteral("bare.sqlite")));
  bare.exec("PRAGMA synchronous = FULL");
  bare.exec("PRAGMA journal_mode = WAL");
  bare.exec("CREATE TABLE IF NOT EXISTS plain (seq INTEGER PRIMARY KEY, kind TEXT NOT NULL, payload TEXT NOT NULL)");
  auto insert = bare.prepare("INSERT INTO plain (kind, payload) VALUES (?, ?)");
  const std::string payload = R"({"actorName":"Ann","dayId":"2025-03-07","uid":"uid_1"})";

  auto ledger = LedgerDatabase::open(folder.filePath(QStringLiteral("ledger.sqlite")), "2.2.0+21", "biz_1", "device_1",
                                     false);
  bench::interleave(
      "One fiscal event per transaction",
      {"bare INSERT + COMMIT",
       [&] {
         bare.immediateTransaction([&] {
           insert.reset();
           insert.bindAll("day_cashed_in", payload).run();
         });
       },
       {}},
      {"appendEvent transaction",
       [&] {
         ledger->transaction([&] {
           ledger->appendEvent(std::string("uid_1"), fiscal_event_kind::kDayCashedIn,
                               {{"uid", "uid_1"}, {"dayId", "2025-03-07"}, {"actorName", "Ann"}}, "2025-03-07");
         });
       },
       {}},
      15, 50, 1.5);
  ledger->dispose();
  return bench::exitCode();
}

// Appending one fiscal event per transaction, against the floor it stands on: a bare INSERT and
// COMMIT into a plain table of a file in the same folder, with the same journal and sync settings.
// The ratio is what the chain, the rules and the canonical payload cost on top of the disk.

#include "core/ledger/fiscal_event_kinds.h"
#include "core/ledger/ledger_database.h"
#include "core/platform/sqlite_database.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

using namespace quorvel;

namespace {

QTemporaryDir& folder() {
  static QTemporaryDir dir;
  return dir;
}

// Medians of both, in microseconds per transaction, filled in by the reporter.
double bareMicros = 0;
double appendMicros = 0;

void BM_BareInsertCommit(benchmark::State& state) {
  const QString path = folder().filePath(QStringLiteral("bare-%1.sqlite").arg(state.thread_index()));
  auto db = SqliteDatabase::open(path);
  db.exec("PRAGMA synchronous = FULL");
  db.exec("PRAGMA journal_mode = WAL");
  db.exec("CREATE TABLE IF NOT EXISTS plain (seq INTEGER PRIMARY KEY, kind TEXT NOT NULL, payload TEXT NOT NULL)");
  auto insert = db.prepare("INSERT INTO plain (kind, payload) VALUES (?, ?)");
  const std::string payload = R"({"actorName":"Ann","dayId":"2025-03-07","uid":"uid_1"})";
  for (auto _ : state) {
    db.immediateTransaction([&] {
      insert.reset();
      insert.bindAll("day_cashed_in", payload).run();
    });
  }
}

void BM_AppendEvent(benchmark::State& state) {
  const QString path = folder().filePath(QStringLiteral("ledger-%1.sqlite").arg(state.thread_index()));
  auto db = LedgerDatabase::open(path, "2.2.0+21", "biz_1", "device_1", false);
  for (auto _ : state) {
    db->transaction([&] {
      db->appendEvent(std::string("uid_1"), fiscal_event_kind::kDayCashedIn,
                      {{"uid", "uid_1"}, {"dayId", "2025-03-07"}, {"actorName", "Ann"}}, "2025-03-07");
    });
  }
}

// Three repetitions each; the medians are compared.
BENCHMARK(BM_BareInsertCommit)->MinTime(1.0)->Repetitions(3)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AppendEvent)->MinTime(1.0)->Repetitions(3)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

// Picks the medians of both and prints them side by side with their ratio.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs) {
      if (run.aggregate_name != "median") continue;
      const double perOp = run.GetAdjustedRealTime();  // microseconds, the benches' unit
      if (run.run_name.function_name == "BM_BareInsertCommit") bareMicros = perOp;
      if (run.run_name.function_name == "BM_AppendEvent") appendMicros = perOp;
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  if (bareMicros > 0 && appendMicros > 0) {
    std::printf("\nbare INSERT + COMMIT: %.1f us   appendEvent transaction: %.1f us   ratio: %.2fx (target <= 1.50x)\n",
                bareMicros, appendMicros, appendMicros / bareMicros);
  }
  return 0;
}

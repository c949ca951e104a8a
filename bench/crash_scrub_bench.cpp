// Scrubbing runs on the UI thread for every device log line and crash report. Figures: a typical
// error line and a long stack-sized text, each beside the cost of one pass of a single regular
// expression over the same text (the floor any pattern-based scrub pays per pattern).
#include "core/errors/crash_scrub.h"

#include <QRegularExpression>
#include <benchmark/benchmark.h>

namespace {

const quorvel::ScrubFolders kFolders{R"(C:\Users\Jane Doe\AppData\Roaming\Quorvel)", R"(C:\Users\Jane Doe\Documents)"};

QString typicalError() {
  return QStringLiteral(
      "CloudException(permission-denied): write to businesses/b81x/orders/o1234 refused for "
      "{customerName: Jo Smith, note: no onions, total: 12.50} by jo.smith@example.com");
}

QString longText() {
  QString text;
  while (text.size() < 5500) {
    text += QStringLiteral("#12 OrderFlow.confirm (package:till/orders/order_flow.dart:412:7) total 12.50 ");
    text += QStringLiteral("C:\\Users\\Jane Doe\\Documents\\Quorvel Sales Data\\sheet.csv\n");
  }
  return text;
}

void scrub(benchmark::State& state, const QString& text) {
  for (auto _ : state) benchmark::DoNotOptimize(quorvel::scrubForCrashReport(text, kFolders));
  state.SetBytesProcessed(state.iterations() * text.size() * 2);
}

void onePatternBaseline(benchmark::State& state, const QString& text) {
  static const QRegularExpression amount(QStringLiteral(R"((?<![\w.])-?\d{1,9}\.\d{2}(?![\w.]))"));
  for (auto _ : state) benchmark::DoNotOptimize(QString(text).replace(amount, QStringLiteral("#.##")));
  state.SetBytesProcessed(state.iterations() * text.size() * 2);
}

void BM_ScrubTypicalError(benchmark::State& state) { scrub(state, typicalError()); }
void BM_BaselineOnePatternTypicalError(benchmark::State& state) { onePatternBaseline(state, typicalError()); }
void BM_ScrubLongText(benchmark::State& state) { scrub(state, longText()); }
void BM_BaselineOnePatternLongText(benchmark::State& state) { onePatternBaseline(state, longText()); }

BENCHMARK(BM_ScrubTypicalError);
BENCHMARK(BM_BaselineOnePatternTypicalError);
BENCHMARK(BM_ScrubLongText);
BENCHMARK(BM_BaselineOnePatternLongText);

}  // namespace

BENCHMARK_MAIN();

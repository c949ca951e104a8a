// The embedded cloud store writes every commit to its SQLite file before it answers, and reads
// the whole file when the till starts. Figures: one commit of a dish-sized document, beside an
// in-memory commit and a bare SQLite insert with the same durability (the floor the file pays);
// and opening a store of 2,000 documents, beside reading the same rows with no decoding.
#include "core/data/firebase/cloud_backend.h"
#include "core/platform/sqlite_database.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace quorvel;
using namespace quorvel::cloud;

ValueMap dish(int i) {
  ValueArray choices;
  for (int c = 0; c < 4; ++c) choices.push_back(Value("choice_" + std::to_string(c)));
  ValueMap prices;
  for (int p = 0; p < 6; ++p) prices.set("answer_" + std::to_string(p), Value(0.5 * p));
  return ValueMap{{"name", "Dish number " + std::to_string(i)},
                  {"categoryId", "cat_main"},
                  {"basePrice", 12.5},
                  {"available", true},
                  {"description", std::string(120, 'd')},
                  {"choiceIds", choices},
                  {"answerPrices", prices},
                  {"position", i},
                  {"updatedAt", Instant::fromMicrosSinceEpoch(1'767'225'600'000'000 + i)}};
}

WriteList oneWrite(int i) {
  return {WriteOperation{WriteOperation::Kind::set, ResourcePath::parse("businesses/b1/menuItems/d" + std::to_string(i)),
                         dish(i)}};
}

void BM_FileCommitOneDocument(benchmark::State& state) {
  QTemporaryDir folder;
  const auto backend = CloudBackend::openFile(folder.filePath("cloud.sqlite"));
  int i = 0;
  for (auto _ : state) backend->documents()->adminCommit(oneWrite(i++ % 500));
}

void BM_BaselineInMemoryCommitOneDocument(benchmark::State& state) {
  const auto backend = CloudBackend::inMemory();
  int i = 0;
  for (auto _ : state) backend->documents()->adminCommit(oneWrite(i++ % 500));
}

void BM_BaselineBareSqliteCommit(benchmark::State& state) {
  QTemporaryDir folder;
  auto database = SqliteDatabase::open(folder.filePath("bare.sqlite"));
  database.exec("PRAGMA journal_mode = WAL");
  database.exec("PRAGMA synchronous = FULL");
  database.exec("CREATE TABLE documents(path TEXT PRIMARY KEY, version INTEGER NOT NULL, data TEXT)");
  const std::string text(700, 'x');  // about the size of the encoded dish
  std::int64_t i = 0;
  for (auto _ : state) {
    database.immediateTransaction([&] {
      auto upsert = database.prepare(
          "INSERT INTO documents(path, version, data) VALUES (?1, ?2, ?3) "
          "ON CONFLICT(path) DO UPDATE SET version = excluded.version, data = excluded.data");
      upsert.bindAll("businesses/b1/menuItems/d" + std::to_string(i % 500), i, text);
      upsert.run();
    });
    ++i;
  }
}

constexpr int kStoredDocuments = 2000;

QString filledStore(QTemporaryDir& folder) {
  const QString path = folder.filePath("cloud.sqlite");
  const auto backend = CloudBackend::openFile(path);
  WriteList writes;
  for (int i = 0; i < kStoredDocuments; ++i) writes.push_back(oneWrite(i).front());
  backend->documents()->adminCommit(writes);
  return path;
}

void BM_OpenStoreOf2000Documents(benchmark::State& state) {
  QTemporaryDir folder;
  const QString path = filledStore(folder);
  for (auto _ : state) benchmark::DoNotOptimize(CloudBackend::openFile(path));
}

void BM_BaselineReadTheSameRows(benchmark::State& state) {
  QTemporaryDir folder;
  const QString path = filledStore(folder);
  for (auto _ : state) {
    auto database = SqliteDatabase::open(path);
    auto rows = database.prepare("SELECT path, version, data FROM documents");
    std::size_t bytes = 0;
    while (rows.step()) bytes += rows.columnText(2).size();
    benchmark::DoNotOptimize(bytes);
  }
}

BENCHMARK(BM_FileCommitOneDocument)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BaselineInMemoryCommitOneDocument)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BaselineBareSqliteCommit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenStoreOf2000Documents)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaselineReadTheSameRows)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

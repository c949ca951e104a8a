// The embedded cloud store writes every commit to its SQLite file before it answers, and reads
// the whole file when the till starts. Figures: one commit of a dish-sized document, beside an
// in-memory commit and a bare SQLite insert with the same durability (the floor the file pays);
// and opening a store of 2,000 documents, beside reading the same rows with no decoding.
#include "interleaved.h"

#include "core/data/firebase/cloud_backend.h"
#include "core/platform/sqlite_database.h"

#include <QTemporaryDir>

#include <string>

namespace {

using namespace quorvel;
using namespace quorvel::cloud;

// Nests an array and a map among the scalar fields, so encoding and decoding have structure to
// work through. The name, position and updatedAt follow i, so rewriting a path with a later i
// stores different content.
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

// The path and the content both come from i, so equal numbers address the same document.
WriteList oneWrite(int i) {
  return {WriteOperation{WriteOperation::Kind::set, ResourcePath::parse("businesses/b1/menuItems/d" + std::to_string(i)),
                         dish(i)}};
}

const int kStoredDocuments = bench::sized(2000, 100);

// Runs before the opening figure is timed. The local backend handle goes out of scope on return,
// so callers get only the path and open the file themselves.
QString filledStore(QTemporaryDir& folder) {
  const QString path = folder.filePath("cloud-filled.sqlite");
  const auto backend = CloudBackend::openFile(path);
  WriteList writes;
  for (int i = 0; i < kStoredDocuments; ++i) writes.push_back(oneWrite(i).front());
  // One commit carries the whole list, so filling costs a single commit rather than one per
  // document.
  backend->documents()->adminCommit(writes);
  return path;
}

}  // namespace

int main() {
  QTemporaryDir folder;
  const auto fileBackend = CloudBackend::openFile(folder.filePath("cloud.sqlite"));
  const auto memoryBackend = CloudBackend::inMemory();
  auto bare = SqliteDatabase::open(folder.filePath("bare.sqlite"));
  bare.exec("PRAGMA journal_mode = WAL");
  // In WAL mode, FULL syncs the log at every commit, while NORMAL would leave that to checkpoints
  // and make this floor too cheap.
  bare.exec("PRAGMA synchronous = FULL");
  bare.exec("CREATE TABLE documents(path TEXT PRIMARY KEY, version INTEGER NOT NULL, data TEXT)");
  const std::string text(700, 'x');  // about the size of the encoded dish
  int fileWrites = 0, memoryWrites = 0;
  std::int64_t bareWrites = 0;

  // Used by both commit comparisons below, so fileWrites runs on from the first into the second.
  // The remainder keeps the store at 500 paths at most: write 499 goes to d499, and write 500
  // returns to d0 as an overwrite.
  const bench::Side fileCommit{"file store commit of one dish",
                               [&] { fileBackend->documents()->adminCommit(oneWrite(fileWrites++ % 500)); }, {}};
  bench::interleave(
      "One document committed",
      {"bare SQLite upsert + COMMIT (same durability)",
       [&] {
         bare.immediateTransaction([&] {
           auto upsert = bare.prepare(
               "INSERT INTO documents(path, version, data) VALUES (?1, ?2, ?3) "
               "ON CONFLICT(path) DO UPDATE SET version = excluded.version, data = excluded.data");
           // Cycles through 500 paths like the store's side, with the running count as version:
           // write 500 hits the conflict on d0 and replaces version 0 with 500.
           upsert.bindAll("businesses/b1/menuItems/d" + std::to_string(bareWrites % 500), bareWrites, text);
           upsert.run();
         });
         ++bareWrites;
       },
       {}},
      fileCommit, 15, 30, 0);
  bench::interleave("One document committed, beside memory",
                    {"in-memory store commit of one dish",
                     [&] { memoryBackend->documents()->adminCommit(oneWrite(memoryWrites++ % 500)); }, {}},
                    fileCommit, 15, 30, 0);

  const QString filled = filledStore(folder);
  bench::interleave(
      "Opening a store of 2,000 documents",
      {"reading the same rows, no decoding",
       [&] {
         // Opened anew on each run, because the other side also pays for opening the file.
         auto database = SqliteDatabase::open(filled);
         auto rows = database.prepare("SELECT path, version, data FROM documents");
         std::size_t bytes = 0;
         while (rows.step()) bytes += rows.columnText(2).size();
         // Using the sum keeps the reads from being optimised away, and a zero stops the run when
         // no document text was read.
         if (bytes == 0) std::abort();
       },
       {}},
      {"opening the file store", [&] { CloudBackend::openFile(filled); }, {}}, 11, 3, 0);
  return bench::exitCode();
}

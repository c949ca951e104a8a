#include "core/data/firebase/backend_file.h"
#include "core/data/firebase/backend_file_stores.h"
#include "core/data/firestore/memory_document_storage.h"
#include "core/data/postgres/postgres_document_storage.h"
#include "support/private_postgres.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace quorvel::cloud {
namespace {

struct StorageKind {
  const char* name;
  std::function<std::unique_ptr<DocumentStorage>(const QString& folder)> make;
};

const std::vector<StorageKind>& storageKinds() {
  static const std::vector<StorageKind> kinds = {
      {"memory", [](const QString&) { return std::make_unique<MemoryDocumentStorage>(); }},
      {"sqlite file",
       [](const QString& folder) {
         return std::make_unique<FileDocumentStorage>(BackendFile::open(folder + "/cloud.sqlite"));
       }},
      {"postgresql",
       [](const QString&) -> std::unique_ptr<DocumentStorage> {
         auto* server = quorvel::testing::PrivatePostgres::shared();
         if (!server) return nullptr;
         const std::string connection = server->freshSchema();
         PostgresDocumentStorage::createSchema(connection);
         return std::make_unique<PostgresDocumentStorage>(connection);
       }},
  };
  return kinds;
}

ResourcePath path(std::string_view text) { return ResourcePath::parse(text); }

std::vector<std::string> scanned(DocumentStorage& storage, std::string_view prefix) {
  std::vector<std::string> found;
  for (const auto& [at, stored] : storage.scan(prefix.empty() ? ResourcePath() : path(prefix)))
    found.push_back(at.toString() + (stored.data ? "" : " (deleted)"));
  std::sort(found.begin(), found.end());
  return found;
}

// One list of behaviours every storage keeps, run on each.
class EveryStorage : public ::testing::TestWithParam<std::size_t> {
 protected:
  void SetUp() override {
    storage = storageKinds()[GetParam()].make(folder.path());
    if (!storage) GTEST_SKIP() << "No PostgreSQL here: " << quorvel::testing::PrivatePostgres::why();
  }
  QTemporaryDir folder;
  std::unique_ptr<DocumentStorage> storage;
};

// A prefix holds its own document and what lies below it, never a sibling whose id merely
// starts the same (the text range of "a/b" must not take "a/b0", "a/b-c" or "a/bc").
TEST_P(EveryStorage, ScansExactlyWhatLiesAtOrBelowAPath) {
  ASSERT_TRUE(storage->commit({{path("a/b"), ValueMap{{"n", 1}}},
                               {path("a/b/c/d"), ValueMap{{"n", 2}}},
                               {path("a/b0/c/d"), ValueMap{{"n", 3}}},
                               {path("a/b-c"), ValueMap{{"n", 4}}},
                               {path("a/bc"), ValueMap{{"n", 5}}},
                               {path("a/b/c/%_'\"x"), ValueMap{{"n", 6}}},
                               {path("z/b"), std::nullopt}},
                              {}));
  EXPECT_EQ(scanned(*storage, "a/b"), (std::vector<std::string>{"a/b", "a/b/c/%_'\"x", "a/b/c/d"}));
  EXPECT_EQ(scanned(*storage, "a/b/c"), (std::vector<std::string>{"a/b/c/%_'\"x", "a/b/c/d"}));
  EXPECT_EQ(scanned(*storage, "a").size(), 6u);
  EXPECT_EQ(scanned(*storage, "").size(), 7u);
  EXPECT_EQ(scanned(*storage, "z"), (std::vector<std::string>{"z/b (deleted)"}));
  EXPECT_TRUE(scanned(*storage, "q").empty());
}

// Values come back as written (null apart from absent, integers apart from reals, key order),
// versions grow, and a deleted document keeps a version.
TEST_P(EveryStorage, KeepsValuesAndVersions) {
  EXPECT_EQ(storage->get(path("a/b")).version, 0);
  EXPECT_FALSE(storage->get(path("a/b")).data);
  const ValueMap written{{"z", nullptr}, {"seats", 4}, {"price", 4.0}, {"name", "Ünal's \"café\""},
                         {"at", Value(Instant::fromMicrosSinceEpoch(1'700'000'000'123'456))},
                         {"nested", ValueMap{{"b", 1}, {"a", ValueArray{Value(1), Value(1.5)}}}}};
  ASSERT_TRUE(storage->commit({{path("a/b"), written}}, {{path("a/b"), 0}}));
  const StoredVersion first = storage->get(path("a/b"));
  ASSERT_TRUE(first.data);
  EXPECT_EQ(*first.data, written);
  EXPECT_EQ(first.data->begin()->key, "z");
  EXPECT_GT(first.version, 0);

  ASSERT_TRUE(storage->commit({{path("a/b"), std::nullopt}}, {}));
  const StoredVersion deleted = storage->get(path("a/b"));
  EXPECT_FALSE(deleted.data);
  EXPECT_GT(deleted.version, first.version);
}

// A commit computed from versions that no longer hold writes nothing at all.
TEST_P(EveryStorage, AStaleCommitWritesNothing) {
  ASSERT_TRUE(storage->commit({{path("a/b"), ValueMap{{"n", 1}}}}, {}));
  const std::int64_t seen = storage->get(path("a/b")).version;
  ASSERT_TRUE(storage->commit({{path("a/b"), ValueMap{{"n", 2}}}}, {{path("a/b"), seen}}));
  EXPECT_FALSE(storage->commit({{path("a/b"), ValueMap{{"n", 3}}}, {path("a/c"), ValueMap{{"n", 3}}}},
                               {{path("a/b"), seen}}));
  EXPECT_EQ(storage->get(path("a/b")).data, (ValueMap{{"n", 2}}));
  EXPECT_FALSE(storage->get(path("a/c")).data);
  // Expecting a missing document fails once it exists.
  EXPECT_FALSE(storage->commit({{path("a/c"), ValueMap{{"n", 4}}}}, {{path("a/b"), 0}}));
  EXPECT_FALSE(storage->get(path("a/c")).data);
}

// Ids and texts that mean something to the storage's own formats (quotes, backslashes, braces,
// commas, the word NULL, an empty text) come back exactly, deleted ones beside them included,
// and count as expected versions like any other.
TEST_P(EveryStorage, KeepsAwkwardIdsAndTexts) {
  // Every id a path accepts must come back as itself: control characters, four-byte UTF-8 and
  // an id at the longest a path allows among them.
  const std::vector<std::string> awkward = {"q\"uote", "back\\slash", "{brace}", "com,ma", "NULL", "sp ace", "é",
                                            "tab\there", "\x01start", "del\x7f", "\xF0\x9F\x8D\x95 pizza",
                                            std::string(1500, 'x')};
  std::map<ResourcePath, std::optional<ValueMap>> changed;
  for (const auto& text : awkward) {
    changed[path("a/" + text)] = ValueMap{{"text", text}, {"empty", ""}, {"tail", "\\\""}};
    changed[path("gone/" + text)] = std::nullopt;
  }
  ASSERT_TRUE(storage->commit(changed, {}));
  std::map<ResourcePath, std::int64_t> seen;
  for (const auto& [at, data] : changed) {
    const StoredVersion stored = storage->get(at);
    EXPECT_EQ(stored.data, data) << at.toString();
    EXPECT_GT(stored.version, 0) << at.toString();
    seen[at] = stored.version;
  }
  ASSERT_TRUE(storage->commit({{path("a/NULL"), ValueMap{{"n", 2}}}}, seen));
  // Now one of them (the id NULL, not a missing value) has moved on.
  EXPECT_FALSE(storage->commit({{path("a/sp ace"), ValueMap{{"n", 3}}}}, seen));
  EXPECT_EQ(storage->get(path("a/sp ace")).data, changed[path("a/sp ace")]);
}

INSTANTIATE_TEST_SUITE_P(Storages, EveryStorage, ::testing::Range<std::size_t>(0, 3),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                           std::string name = storageKinds()[info.param].name;
                           std::replace(name.begin(), name.end(), ' ', '_');
                           return name;
                         });

}  // namespace
}  // namespace quorvel::cloud

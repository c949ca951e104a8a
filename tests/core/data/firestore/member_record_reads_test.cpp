// A commit's rules read the caller's member record; the store keeps it between commits, so a
// member's writes ask the storage for it once, and again only after it changed.

#include "core/data/firestore/document_store.h"
#include "core/data/firestore/memory_document_storage.h"
#include "core/errors/error_types.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace quorvel::cloud {
namespace {

// Memory, counting the reads of each document.
class CountingStorage final : public DocumentStorage {
 public:
  explicit CountingStorage(std::map<ResourcePath, int>* reads) : reads_(reads) {}
  StoredVersion get(const ResourcePath& document) override {
    ++(*reads_)[document];
    return inner_.get(document);
  }
  std::vector<std::pair<ResourcePath, StoredVersion>> scan(const ResourcePath& prefix) override {
    return inner_.scan(prefix);
  }
  bool commit(const std::map<ResourcePath, std::optional<ValueMap>>& changed,
              const std::map<ResourcePath, std::int64_t>& expected) override {
    return inner_.commit(changed, expected);
  }

 private:
  MemoryDocumentStorage inner_;
  std::map<ResourcePath, int>* reads_;
};

WriteOperation setOf(const std::string& path, ValueMap data) {
  return WriteOperation{WriteOperation::Kind::set, ResourcePath::parse(path), std::move(data)};
}

TEST(MemberRecordReads, AMembersCommitsReadTheirRecordOnceUntilItChanges) {
  std::map<ResourcePath, int> reads;
  DocumentStore store(std::make_unique<CountingStorage>(&reads));
  const ResourcePath record = ResourcePath::parse("businesses/own1/members/m1");
  const auto member = [](bool tablesWrite) {
    return ValueMap{{"status", "active"}, {"permissions", ValueMap{{"tablesWrite", tablesWrite}}}};
  };
  const MaybeAuth m1 = RequestAuth{"m1", "m1@example.com", true};
  int n = 0;
  const auto write = [&] {
    try {
      store.commit({setOf("businesses/own1/tables/t1", ValueMap{{"n", ++n}})}, m1);
      return std::string();
    } catch (const CloudException& error) {
      return error.code();
    }
  };
  // Each change to the record (its own write reads it too, so the count starts after), then
  // five of the member's writes: allowed, the first reads it and the others do not; refused,
  // each refusal is decided from what is stored.
  const struct {
    bool tablesWrite;
    std::string code;
    int reads;
  } cases[] = {{true, "", 1}, {false, "permission-denied", 5}, {true, "", 1}};
  for (const auto& c : cases) {
    store.adminCommit({setOf(record.toString(), member(c.tablesWrite))});
    reads.clear();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(write(), c.code) << c.tablesWrite;
    EXPECT_EQ(reads[record], c.reads) << c.tablesWrite;
  }
}

}  // namespace
}  // namespace quorvel::cloud

/*
 * Tests how a menu is kept as a copy and read back, from the encoding of one value up to the
 * stored documents. Entry sizes are measured with jsonBytes, and menuCopyChunks splits choices and
 * dishes by that measure. MenuCopy::fromDocs joins a header, its numbered chunks and a catalog
 * again and refuses a set that does not agree. MenuCopyStore then does the whole round trip
 * against a document store under a virtual clock, where finish drives a task to its result and
 * settle lets a listener's values arrive.
 */
#include "core/data/firestore/cloud_client.h"
#include "core/data/firestore/cloud_fixture.h"
#include "core/data/firestore/document_store.h"
#include "core/data/firestore/firestore_business_paths.h"
#include "core/data/firestore/json_bytes.h"
#include "core/data/firestore/online_writer.h"
#include "core/data/firestore/recording_crash_sink.h"
#include "core/data/firestore/server_doc.h"
#include "core/data/firestore/stream_test_helpers.h"
#include "core/errors/error_types.h"
#include "core/errors/exceptions.h"
#include "core/platform/clock.h"
#include "features/menu/data/menu_copy_store.h"
#include "menu_test_support.h"

#include <gtest/gtest.h>

#include <limits>

namespace quorvel {
namespace {

using cloud::testing::Device;
using cloud::testing::finish;
using cloud::testing::settle;
using cloud::testing::user;
using menu_testing::mapOf;
using menu_testing::thrownText;

const std::string kOwner = "owner1";

TEST(JsonBytes, CompactInWrittenOrder) {
  struct Case {
    cloud::Value value;
    std::string text;
  };
  cloud::ValueMap ordered;
  ordered.set("z", 1);
  // A double with a whole value keeps its fraction, 12.0, while the integer 12 further down is
  // written as "12". The two stay distinct in the text.
  ordered.set("a", cloud::ValueArray{cloud::Value(12.0), cloud::Value(3.46), cloud::Value(-0.5), cloud::Value()});
  const std::vector<Case> cases{
      {cloud::Value(ordered), R"({"z":1,"a":[12.0,3.46,-0.5,null]})"},
      {cloud::Value(std::int64_t(12)), "12"},
      {cloud::Value(1e21), "1e+21"},
      {cloud::Value(true), "true"},
      {cloud::Value("Café \"Zoë\"\\\n\x01"), "\"Café \\\"Zoë\\\"\\\\\\n\\u0001\""},  // raw UTF-8, escapes only
      {cloud::Value(cloud::ValueMap{}), "{}"},
  };
  for (const Case& c : cases) EXPECT_EQ(jsonBytes(c.value), c.text);
  // Two bytes of UTF-8 for the letter and two for the quotes.
  EXPECT_EQ(jsonBytes(cloud::Value("é")).size(), 4u);  // bytes, not characters
  // JSON has no form for NaN, nor for a server timestamp that is still to be filled in, so both
  // are refused instead of being written as null.
  EXPECT_THROW(jsonBytes(cloud::Value(std::numeric_limits<double>::quiet_NaN())), ArgumentError);
  EXPECT_THROW(jsonBytes(cloud::FieldValue::serverTimestamp()), ArgumentError);
}

// A map whose encoding is exactly `bytes` long.
cloud::ValueMap entryOfBytes(std::size_t bytes) {
  // The empty entry {"pad":""} takes 10 bytes, so a 20-byte entry gets ten x's. The size asked for
  // must not be below that overhead, as the subtraction is unsigned.
  const std::size_t overhead = jsonBytes(cloud::Value(cloud::ValueMap{{"pad", ""}})).size();
  cloud::ValueMap map{{"pad", std::string(bytes - overhead, 'x')}};
  EXPECT_EQ(jsonBytes(cloud::Value(map)).size(), bytes);
  return map;
}

TEST(MenuCopyChunks, SplitBeforeAnEntryThatWouldGoOverTheLimit) {
  // Reduces each chunk to a pair: how many choices and how many items it holds.
  auto sizes = [](const std::vector<MenuCopyChunk>& chunks) {
    std::vector<std::pair<std::size_t, std::size_t>> counts;
    for (const auto& chunk : chunks) counts.emplace_back(chunk.choices.size(), chunk.items.size());
    return counts;
  };
  using Counts = std::vector<std::pair<std::size_t, std::size_t>>;
  // 300000 + 250000 would pass 500000, so the second choice opens a new chunk. The item still fits
  // there, 250000 + 100000, which shows that choices come first and that a chunk may hold both
  // kinds.
  EXPECT_EQ(sizes(menuCopyChunks({entryOfBytes(300000), entryOfBytes(250000)}, {entryOfBytes(100000)})),
            (Counts{{1, 0}, {1, 1}}));
  // An entry of exactly the limit is allowed.
  EXPECT_EQ(sizes(menuCopyChunks({}, {entryOfBytes(500000)})), (Counts{{0, 1}}));
  // The first two entries add up to exactly 500000 and share a chunk, so only the entries' own
  // bytes count, not the brackets and commas around them. The 20 bytes that follow need a chunk of
  // their own.
  EXPECT_EQ(sizes(menuCopyChunks({entryOfBytes(250000)}, {entryOfBytes(250000), entryOfBytes(20)})),
            (Counts{{1, 1}, {0, 1}}));
  EXPECT_TRUE(menuCopyChunks({}, {}).empty());
  // An entry too large for an empty chunk cannot be split, so the call throws instead of going
  // over the limit.
  EXPECT_EQ(thrownText([] { menuCopyChunks({}, {entryOfBytes(500001)}); }), "one entry is 500001B, over the 500000 limit");
}

TEST(MenuCopyRecords, FromDocsRefusesWhatIsMissingOrDiffers) {
  const Instant made = Instant::fromMicrosSinceEpoch(1'700'000'000'000'000);
  const MenuItemModel soup{"d1", "Soup", "k1", 4.5, true, "", {}, {}};
  const MenuChoice sauce{"x", "Sauce", ChoicePick::one, std::nullopt, false, {{"a", "Mayo", 0, false}}};
  // choiceCount is deliberately a double: a count is accepted as 1.0 as well as 1. With chunkCount
  // 2 the chunks expected are "0" and "1".
  const cloud::ValueMap copy{{"createdAt", made}, {"createdBy", "u"}, {"itemCount", 1}, {"choiceCount", 1.0},
                             {"chunkCount", 2}};
  const cloud::ValueMap catalog{{"categories", cloud::ValueArray{MenuCategoryModel{"k1", "Mains", 0, 0, {}}.toMap()}}};
  const std::map<std::string, cloud::ValueMap> chunks{
      {"0", {{"choices", cloud::ValueArray{sauce.toMap()}}, {"items", cloud::ValueArray{}}}},
      {"1", {{"choices", cloud::ValueArray{}}, {"items", cloud::ValueArray{soup.toMap()}}}},
      {"2", {{"junk", 1}}},  // beyond chunkCount: ignored
      {"catalog", catalog}};
  const MenuCopy read = MenuCopy::fromDocs("c1", copy, chunks);
  EXPECT_EQ(read.summary, (MenuCopySummary{"c1", made, 1}));
  ASSERT_EQ(read.dishes.size(), 1u);
  EXPECT_EQ(read.dishes[0], soup);
  EXPECT_EQ(read.choices.size(), 1u);
  EXPECT_EQ(read.categories.size(), 1u);
  // Lists the documents that were used, with the catalog last.
  EXPECT_EQ(read.chunkIds, (std::vector<std::string>{"0", "1", "catalog"}));

  struct Case {
    const char* what;
    std::function<void(cloud::ValueMap&, std::map<std::string, cloud::ValueMap>&)> change;
    std::string text;
  };
  // Each case spoils one thing in an otherwise valid copy. With itemCount set to 3, for example,
  // the one dish found no longer matches, and the message gives the found counts before the
  // expected ones. An empty text means that only the exception's type is checked.
  const std::vector<Case> cases{
      {"no time", [](auto& c, auto&) { c.set("createdAt", "yesterday"); }, "missing required field \"createdAt\""},
      {"no chunk count", [](auto& c, auto&) { c.erase("chunkCount"); }, "missing required field \"chunkCount\""},
      {"chunk missing", [](auto&, auto& k) { k.erase("1"); }, "menu copy c1 is missing chunk 1"},
      {"no choices", [](auto&, auto& k) { k["0"].erase("choices"); }, "menu copy c1: a chunk has no choices"},
      {"no items", [](auto&, auto& k) { k["1"].set("items", "soup"); }, "menu copy c1: a chunk has no items"},
      {"counts differ", [](auto& c, auto&) { c.set("itemCount", 3); },
       "menu copy c1 holds 1 dishes and 1 choices, not 3 and 1"},
      {"no catalog", [](auto&, auto& k) { k.erase("catalog"); }, "menu copy c1 has no catalog"},
      {"an unreadable dish", [](auto&, auto& k) { k["1"].set("items", cloud::ValueArray{cloud::ValueMap{{"id", "d"}}}); },
       ""},
  };
  for (const Case& c : cases) {
    // Fresh copies for each case, so that one change does not carry over into the next.
    cloud::ValueMap changedCopy = copy;
    auto changedChunks = chunks;
    c.change(changedCopy, changedChunks);
    // Only FormatException is caught. Another type would leave the loop and fail the test, so
    // every refusal has to use this one.
    try {
      MenuCopy::fromDocs("c1", changedCopy, changedChunks);
      ADD_FAILURE() << c.what;
    } catch (const FormatException& error) {
      if (!c.text.empty()) EXPECT_EQ(std::string(error.what()), c.text) << c.what;
    }
  }
  // A fractional count is cut off, not rounded: 7.9 gives 7.
  EXPECT_EQ(MenuCopySummary::fromDoc("c", {{"createdAt", made}, {"itemCount", 7.9}}).itemCount, 7);
}

// Members are built in the order declared, so the virtual clock and the recording sink are in
// place before the server and the device. The writer and the store need the device's client and
// are made in the constructor body, after all of them.
class MenuCopyStoreTest : public ::testing::Test {
 protected:
  MenuCopyStoreTest() {
    // The connection reads as online throughout, so no save in these tests is held back for being
    // offline.
    writer_ = OnlineWriter::create([] { return Stream<ConnectionStatus>::value(ConnectionStatus::online); },
                                   OnlineWriter::transactionsOf(owner_.client), OnlineWriter::serverChecksOf());
    store_ = std::make_shared<MenuCopyStore>(kOwner, owner_.client, writer_, &firestoreServerDoc, &firestoreServerDocs);
  }

  ScopedVirtualClock clock_;
  testing::ScopedRecordingSink reports_;
  std::shared_ptr<cloud::DocumentStore> server_ = std::make_shared<cloud::DocumentStore>();
  Device owner_{server_, user(kOwner)};
  cloud::FirestoreBusinessPaths paths_{owner_.client};
  std::shared_ptr<OnlineWriter> writer_;
  std::shared_ptr<MenuCopyStore> store_;
};

TEST_F(MenuCopyStoreTest, ACopySavedIsReadBackWhole) {
  const std::vector<MenuCategoryModel> categories{
      {"k1", "Mains", 0xFF2A9D8Fu, 0, {}}, {"k2", "Sides", 0xFF2A9D8Fu, 1, {}}, {"k3", "Drinks", 0xFF2A9D8Fu, 2, {}}};
  // An empty menu still leaves a header and a catalog behind. It has no chunks, since there is
  // nothing to split.
  const std::string empty = finish(store_->save(categories, {}, {}, "owner1"));
  const auto header = finish(firestoreServerDoc(paths_.menuCopy(kOwner, empty)));
  ASSERT_TRUE(header);
  EXPECT_EQ(header->at("chunkCount").asInteger(), 0);
  EXPECT_EQ(header->at("createdBy").asText(), "owner1");
  EXPECT_TRUE(header->at("createdAt").isTimestamp());
  const MenuCopy read = finish(store_->read(empty));
  EXPECT_EQ(read.categories.size(), 3u);
  EXPECT_TRUE(read.dishes.empty());
  EXPECT_EQ(read.chunkIds, (std::vector<std::string>{"catalog"}));

  // Dishes and choices across chunks come back in their order.
  std::vector<MenuItemModel> dishes;
  // Each description takes 150000 bytes. Three dishes come to a little over 450000 and fit in a
  // chunk, a fourth would pass 500000, so six dishes fill chunks "0" and "1". The small choice
  // goes into the first.
  for (int i = 0; i < 6; ++i)
    dishes.push_back(MenuItemModel{"d" + std::to_string(i), "Dish", "k1", 1.0, true, std::string(150000, 'y'), {}, {}});
  const std::vector<MenuChoice> choices{
      {"x", "Sauce", ChoicePick::one, std::nullopt, false, {{"a", "Mayo", 0, false}}}};
  const std::string full = finish(store_->save(categories, choices, dishes, "owner1"));
  const MenuCopy back = finish(store_->read(full));
  EXPECT_EQ(back.dishes, dishes);
  EXPECT_EQ(back.choices, choices);
  EXPECT_EQ(back.chunkIds, (std::vector<std::string>{"0", "1", "catalog"}));

  EXPECT_EQ(thrownText([&] { finish(store_->read("gone")); }), "The deleted menu is no longer kept.");
  const MenuCopyStore nowhere("", nullptr, writer_, &firestoreServerDoc, &firestoreServerDocs);
  EXPECT_EQ(thrownText([&] { finish(nowhere.save({}, {}, {}, "u")); }), "No restaurant is signed in.");
}

TEST_F(MenuCopyStoreTest, RestorableCopiesAreTheLastThirtyDaysNewestFirst) {
  const Instant now = clock_->now();
  // Writes the header directly, without the store, so that the test can choose its creation time.
  auto put = [&](const std::string& id, Instant createdAt) {
    finish(paths_.menuCopy(kOwner, id).set(cloud::ValueMap{{"createdAt", createdAt}, {"itemCount", 4}}));
  };
  using std::chrono::hours;
  // Exactly thirty days before the same `now` already falls outside the window, while twenty-nine
  // days is inside. "older" is written before "newer", so the expected order cannot come from the
  // order of writing.
  put("thirty", now.minus(hours(24 * 30)));
  put("older", now.minus(hours(24 * 29)));
  put("newer", now.minus(hours(1)));
  finish(paths_.menuCopy(kOwner, "broken").set(cloud::ValueMap{{"createdAt", now}}));  // no itemCount

  testing::Reader<std::vector<MenuCopySummary>> reader;
  reader.listen(store_->watchRestorable(now));
  settle();
  ASSERT_FALSE(reader.values.empty());
  std::vector<std::string> ids;
  // The last value the listener received is the current list.
  for (const auto& summary : reader.values.back()) ids.push_back(summary.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"newer", "older"}));
  EXPECT_EQ(reports_.contexts().size(), 1u);  // the broken one, left out and reported
  reader.subscription.cancel();
}

}  // namespace
}  // namespace quorvel

/*
 * Checks menu writes at three levels: pure helpers, single write steps against a recorder, and the
 * repository against an in-memory document store. In the last level a call goes from the
 * repository through `OnlineWriter` to a wrapped transaction runner, which opens a new log entry
 * for each attempt, notes each write and passes it on to the real transaction. Tests then compare
 * the log, which shows how the work was split, with the stored documents, which show what landed.
 * Seeding bypasses the writer, so the log holds the repository's own writes.
 */
#include "core/data/firestore/cloud_client.h"
#include "core/data/firestore/cloud_fixture.h"
#include "core/data/firestore/document_store.h"
#include "core/data/firestore/firestore_business_paths.h"
#include "core/data/firestore/online_writer.h"
#include "core/data/firestore/recording_crash_sink.h"
#include "core/data/firestore/server_doc.h"
#include "core/data/firestore/write_operation.h"
#include "core/errors/error_types.h"
#include "core/platform/clock.h"
#include "features/menu/data/linked_categories.h"
#include "features/menu/data/linked_choices.h"
#include "features/menu/data/menu_chunks.h"
#include "features/menu/data/menu_firestore_repository.h"
#include "features/menu/data/menu_names.h"
#include "features/menu/data/menu_write_steps.h"
#include "features/menu/data/stored_as_written.h"
#include "features/menu/models/menu_rules.h"
#include "features/menu/models/imported_price.h"
#include "menu_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quorvel {
namespace {

using cloud::testing::Device;
using cloud::testing::finish;
using cloud::testing::settle;
using cloud::testing::user;
using menu_testing::jsonText;
using menu_testing::mapOf;
using menu_testing::thrownText;

const std::string kOwnerMenuWrites = "owner1";  // a restaurant's id is its owner's uid

// ---- pure helpers

TEST(MenuChunks, PiecesOfFourHundredAndByWrites) {
  struct Case {
    std::size_t length;
    std::vector<std::size_t> pieces;
  };
  // Pieces hold at most 400 elements, and a full piece isn't followed by an empty one: 800 gives
  // 400 and 400, 801 adds a piece of 1. An empty list gives no piece at all, so a caller looping
  // over pieces runs nothing.
  for (const Case& c : std::vector<Case>{{0, {}}, {400, {400}}, {800, {400, 400}}, {801, {400, 400, 1}},
                                         {1000, {400, 400, 200}}}) {
    std::vector<int> list(c.length);
    std::vector<std::size_t> sizes;
    for (const auto& piece : chunkedForBatch(list)) sizes.push_back(piece.size());
    EXPECT_EQ(sizes, c.pieces) << c.length;
  }

  struct Weighed {
    std::vector<std::size_t> counts;
    std::vector<std::vector<std::size_t>> pieces;
  };
  // Here each element carries its own number of writes, and a piece is closed when the next
  // element would take it past 400. 300 + 100 fills a piece exactly, so the 1 after it starts
  // another. An element of 401 can't be split and gets a piece to itself, whether it comes first
  // or last.
  for (const Weighed& c : std::vector<Weighed>{{{300, 100, 1}, {{300, 100}, {1}}},
                                               {{401, 1}, {{401}, {1}}},
                                               {{1, 401}, {{1}, {401}}},
                                               {{200, 200}, {{200, 200}}},
                                               {{}, {}}}) {
    const auto pieces = chunkedByWrites<std::size_t>(c.counts, [](const std::size_t& n) { return n; });
    EXPECT_EQ(pieces, c.pieces);
  }
  // An import of 300 dishes with one own choice each counts 3 a dish.
  std::vector<int> dishes(300, 1);
  std::vector<std::size_t> sizes;
  for (const auto& piece : chunkedByWrites<int>(dishes, [](const int& links) { return std::size_t(links) + 2; }))
    sizes.push_back(piece.size());
  // 133 dishes at 3 writes make 399, and one more would make 402. Two such pieces take 266 of the
  // 300 dishes and leave 34.
  EXPECT_EQ(sizes, (std::vector<std::size_t>{133, 133, 34}));
}

// These comparisons tell whether a stored document already says what a save meant to write. They
// must ignore differences that carry no meaning, such as a stamp or an integer in place of a real,
// yet notice a changed field of the model itself.
TEST(MenuStoredForms, WhatAStoredDocumentSays) {
  const MenuItemModel dish{"d1", "Soup", "k1", 12.0, true, "", {"x"}, {{"x", {{"a", 1.5}}}}};
  cloud::ValueMap stored = dish.toMap();
  EXPECT_FALSE(storedAsWritten(std::nullopt, dish));
  EXPECT_TRUE(storedAsWritten(stored, dish));
  stored.set("basePrice", std::int64_t(12));  // 12 is 12.0
  stored.set("filedAt", "stamp");             // other keys don't matter
  EXPECT_TRUE(storedAsWritten(stored, dish));
  stored.set("name", "Stew");
  EXPECT_FALSE(storedAsWritten(stored, dish));
  EXPECT_FALSE(storedAsWritten(dish.withChoiceIds({"x", "y"}).toMap(), dish));

  const MenuChoice choice{"c", " Sauce ", ChoicePick::one, std::nullopt, false, {{"a", "Mayo", 0, false}}};
  // The stored form is the cleaned one, while the comparison gets the choice with its uncleaned
  // name " Sauce ". It must therefore clean its side too, or a save that landed would look as if
  // it hadn't.
  cloud::ValueMap written = cleanChoice(choice).toMap();
  EXPECT_FALSE(choiceStoredAsWritten(std::nullopt, choice));
  EXPECT_TRUE(choiceStoredAsWritten(written, choice));
  written.set("linkedAt", "stamp");
  EXPECT_TRUE(choiceStoredAsWritten(written, choice));
  written.set("upTo", std::int64_t(2));  // left over from when it was an upTo choice
  EXPECT_FALSE(choiceStoredAsWritten(written, choice));

  struct Mention {
    const char* json;
    bool mentions;
  };
  // A dish mentions a choice when the id is an element of the `choiceIds` array or a top-level key
  // of `choicePrices`. In the third case `choiceIds` is text rather than an array, and "x" sits
  // one level down under "y", where the keys are answer ids, so neither counts. A dish with
  // neither field mentions nothing.
  for (const Mention& m : std::vector<Mention>{{R"({"choiceIds":["a","x"]})", true},
                                               {R"({"choiceIds":[],"choicePrices":{"x":{}}})", true},
                                               {R"({"choiceIds":"x","choicePrices":{"y":{"x":1}}})", false},
                                               {R"({"name":"Unreadable"})", false}})
    EXPECT_EQ(dishMentionsChoice(mapOf(m.json), "x"), m.mentions) << m.json;

  // Key order in a map and integer against real make no difference, at any depth shown here, but
  // the order of a list does.
  EXPECT_TRUE(sameStoredValue(mapOf(R"({"a":1,"b":[1,2.0]})"), mapOf(R"({"b":[1.0,2],"a":1.0})")));
  EXPECT_FALSE(sameStoredValue(mapOf(R"({"b":[2,1]})"), mapOf(R"({"b":[1,2]})")));
}

TEST(MenuStoredForms, ImportedPrices) {
  struct Case {
    double price;
    bool read;
  };
  // The border is half a hundredth: 0.005 counts as read and 0.004 doesn't, which fits prices
  // being stored with two decimals, where 0.004 would turn into 0.00. Negative numbers, NaN and
  // infinity count as not read as well.
  for (const Case& c : std::vector<Case>{{0.0, false},
                                         {0.004, false},
                                         {0.005, true},
                                         {-1.0, false},
                                         {12.5, true},
                                         {std::numeric_limits<double>::quiet_NaN(), false},
                                         {std::numeric_limits<double>::infinity(), false}})
    EXPECT_EQ(importedPriceRead(c.price), c.read) << c.price;
  const MenuItemModel dish{"d", "Soup", "k", 0.0, true, "", {}, {}};
  EXPECT_EQ(thrownText([&] { requireImportedPrice(dish); }), "Soup: Price not read. Enter a price.");
  // Filing the dish elsewhere doesn't lift the refusal; it depends on the price alone and names
  // the dish.
  EXPECT_EQ(thrownText([&] { requireImportedPrice(dish.withCategoryId("k2")); }),
            "Soup: Price not read. Enter a price.");
}

// ---- the write steps on a writer that only records

class RecordingWrite final : public SetUpWrite {
 public:
  std::vector<std::string> ops;  // "<op> <document id>"
  // Runs in step with `ops`, since `note` appends to both: `data[i]` is what `ops[i]` wrote. That
  // holds until a test clears one of the two lists alone; after that, use `data.back()` for the
  // latest write.
  std::vector<cloud::ValueMap> data;

  // Reads and queries answer with empty results, so a step run on this recorder has to take what
  // it knows about categories, choices and names from the helper objects passed to it.
  QCoro::Task<StoredDocument> read(cloud::DocumentReference) override { co_return StoredDocument{}; }
  void put(const cloud::DocumentReference& d, cloud::ValueMap m) override { note("put", d, std::move(m)); }
  void merge(const cloud::DocumentReference& d, cloud::ValueMap m) override { note("merge", d, std::move(m)); }
  void change(const cloud::DocumentReference& d, cloud::ValueMap m) override { note("change", d, std::move(m)); }
  // A removal carries no data, but still records an empty map so that the two lists keep the same
  // length.
  void remove(const cloud::DocumentReference& d) override { note("remove", d, {}); }
  QCoro::Task<QueriedDocuments> queryAll(cloud::CollectionReference) override { co_return QueriedDocuments{}; }
  QCoro::Task<QueriedDocuments> queryEqual(cloud::CollectionReference, std::string, cloud::Value) override {
    co_return QueriedDocuments{};
  }
  QCoro::Task<QueriedDocuments> queryContaining(cloud::CollectionReference, std::string, cloud::Value) override {
    co_return QueriedDocuments{};
  }

 private:
  void note(const char* op, const cloud::DocumentReference& d, cloud::ValueMap m) {
    ops.push_back(std::string(op) + " " + d.id());
    data.push_back(std::move(m));
  }
};

// Members are initialised in the order of their declaration, and each builds on an earlier one:
// the device needs the server, the paths need the device's client, and the references need the
// paths. Keep that order when adding a member. The steps write to `write_`, so nothing they do
// reaches `server_`.
class MenuStepsTest : public ::testing::Test {
 protected:
  std::shared_ptr<cloud::DocumentStore> server_ = std::make_shared<cloud::DocumentStore>();
  Device owner_{server_, user(kOwnerMenuWrites)};
  cloud::FirestoreBusinessPaths paths_{owner_.client};
  cloud::CollectionReference categories_ = paths_.categories(kOwnerMenuWrites);
  cloud::CollectionReference choices_ = paths_.choices(kOwnerMenuWrites);
  cloud::CollectionReference dishes_ = paths_.menuItems(kOwnerMenuWrites);
  cloud::DocumentReference names_ = paths_.menuNames(kOwnerMenuWrites);
  RecordingWrite write_;
};

// Follows one recorder through the whole test, so each list of expected operations includes those
// of the earlier steps. The guard is the `menuNames` document: a step that changes a name has to
// stamp it, and the stamp goes before the put that carries the new name.
TEST_F(MenuStepsTest, TheNameGuardIsReadBeforeANameChangesAndStampedOnce) {
  const MenuChoice sauce{"c", "Sauce", ChoicePick::one, std::nullopt, false, {{"a", "Mayo", 0, false}}};
  MenuNames none = MenuNames::none();
  // The same cleaned name needs no guard; another name without it is the caller's fault.
  writeChoice(write_, choices_.doc("c"), sauce.withName(" Sauce "), none, ChoiceNameKeys({}), std::string("Sauce"));
  EXPECT_THROW(
      writeChoice(write_, choices_.doc("c"), sauce.withName("Dip"), none, ChoiceNameKeys({}), std::string("Sauce")),
      StateError);
  // One put after two calls: " Sauce " cleans to the old name "Sauce" and is written without a
  // stamp, while "Dip" throws before anything is recorded.
  EXPECT_EQ(write_.ops, (std::vector<std::string>{"put c"}));

  // Both categories share this object, which remembers that the guard was stamped. The first call
  // merges `menuNames`, the second finds that done and just puts its category.
  MenuNames planned = MenuNames::planned(names_);
  LinkedChoices linksNothing(std::nullopt, {});
  writeCategory(write_, categories_.doc("k1"), MenuCategoryModel{"k1", "drinks", 0, 0, {}}, linksNothing, planned,
                std::nullopt);
  writeCategory(write_, categories_.doc("k2"), MenuCategoryModel{"k2", "mains", 0, 1, {}}, linksNothing, planned,
                std::nullopt);
  EXPECT_EQ(write_.ops, (std::vector<std::string>{"put c", "merge menuNames", "put k1", "put k2"}));
  // Index 2 is the put of k1, after the put of c and the merge of the guard. The name "drinks" was
  // given in lower case and is stored capitalised.
  EXPECT_EQ(write_.data[2].at("name").asText(), "Drinks");

  // A mismatched document and an unread price are the caller's faults, refused before writing.
  EXPECT_THROW(writeCategory(write_, categories_.doc("k9"), MenuCategoryModel{"k1", "X", 0, 0, {}}, linksNothing,
                             planned, std::nullopt),
               ArgumentError);
  // A price of 0 stands for one that couldn't be read, so it is refused rather than stored as a
  // free dish.
  EXPECT_EQ(thrownText([&] { writePrice(write_, dishes_.doc("d"), 0); }), "basePrice: a price not read");
  writePrice(write_, dishes_.doc("d"), 3.456);
  // Prices are rounded to two decimals on the way out, so 3.456 is written as 3.46, and the write
  // carries no other field.
  EXPECT_EQ(jsonText(write_.data.back()), R"({"basePrice":3.46})");
  // Four operations from before plus this price: neither of the two refused calls added one.
  EXPECT_EQ(write_.ops.size(), 5u);

  // A name taken by another category refuses before anything of the step is written.
  MenuNames seed = MenuNames::seed();
  // The last argument lists the categories to compare names with. " DRINKS " is trimmed and
  // compared without regard to case, so it collides with "Drinks" of k1, although the ids differ.
  EXPECT_EQ(thrownText([&] {
              writeCategory(write_, categories_.doc("k3"), MenuCategoryModel{"k3", " DRINKS ", 0, 2, {}},
                            linksNothing, seed, std::nullopt, {MenuCategoryModel{"k1", "Drinks", 0, 0, {}}});
            }),
            "That category name already exists.");
  EXPECT_EQ(write_.ops.size(), 5u);
}

// The helper objects hold what a run has read and what it has stamped already. Sharing them across
// the steps of one run is what keeps a stamp from being repeated for each dish.
TEST_F(MenuStepsTest, LinksAndFilingsAreStampedOncePerRunAndOnlyWhenNew) {
  LinkedCategories categories(categories_, {{"k1", MenuCategoryModel{"k1", "Mains", 0, 0, {"x"}}}});
  // The value tells three states apart: a list of answers for a choice that could be read,
  // `nullopt` for one that exists but can't be read, as y here, and no entry at all for one that
  // is gone.
  LinkedChoices choices(choices_, {{"x", std::vector<ChoiceAnswer>{{"a", "A", 0, false}, {"b", "B", 0, false}}},
                                   {"y", std::nullopt}});
  MenuNames none = MenuNames::none();
  // The category already asked x: saving it again with the same choices stamps nothing.
  writeCategory(write_, categories_.doc("k1"), MenuCategoryModel{"k1", "Mains", 0, 0, {"x", "y"}}, choices, none,
                std::string("Mains"), {}, {"x", "y"});
  // What counts as new is judged against the last argument, the ids the category asked before, and
  // not against the k1 in `categories`, which lists x alone. With {x, y} given there, neither
  // choice is stamped.
  EXPECT_EQ(write_.ops, (std::vector<std::string>{"put k1"}));
  write_.ops.clear();

  // Thirty dishes are filed under k1 and ask y themselves, all through the same two helpers. The
  // first dish stamps both documents and the other 29 find that done, so one change of each is
  // expected instead of 30.
  for (int i = 0; i < 30; ++i) {
    MenuItemModel dish{"d" + std::to_string(i), "Dish", "k1", 5.0, true, "", {"y"}, {}};
    writeDish(write_, dishes_.doc(dish.id), dish, categories, choices);
  }
  EXPECT_EQ(std::count(write_.ops.begin(), write_.ops.end(), "change y"), 1);
  EXPECT_EQ(std::count(write_.ops.begin(), write_.ops.end(), "change k1"), 1);
  EXPECT_EQ(std::count(write_.ops.begin(), write_.ops.end(), "change x"), 0);  // asked through the category

  // Own prices: kept for an answer that still exists, dropped for a removed answer and for a
  // choice no longer asked; an unreadable choice keeps all of its prices.
  write_.data.clear();
  // Traced by choice: x is asked through k1 and has answers a and b, so the price for a stays and
  // the one for "gone" goes. y can't be read, so its answers are unknown and "any" stays. z is
  // asked neither by k1 nor by the dish, so its whole entry goes.
  const MenuItemModel priced{"p", "Priced", "k1", 5.0, true, "", {"y"},
                             {{"x", {{"a", 1.0}, {"gone", 2.0}}}, {"y", {{"any", 3.0}}}, {"z", {{"a", 4.0}}}}};
  writeDish(write_, dishes_.doc("p"), priced, categories, choices);
  EXPECT_EQ(jsonText(write_.data.back().at("choicePrices").asMap()), R"({"x":{"a":1.0},"y":{"any":3.0}})");

  // A choice that is gone refuses the dish before anything of it is written.
  const auto before = write_.ops.size();
  // y could be linked, but "gone" has no entry in `choices`, and one such id refuses the whole
  // dish. The choices are checked before the first stamp, which is why the number of operations
  // stays the same.
  EXPECT_EQ(thrownText([&] {
              writeDish(write_, dishes_.doc("q"), priced.withChoiceIds({"y", "gone"}), categories, choices);
            }),
            "That choice no longer exists. Try again.");
  EXPECT_EQ(write_.ops.size(), before);

  // A move keeps the prices of the choices asked in the new category (its own, or the dish's).
  LinkedCategories targets(categories_, {{"k2", MenuCategoryModel{"k2", "Sides", 0, 1, {}}},
                                         {"k3", MenuCategoryModel{"k3", "Bowls", 0, 2, {"x"}}}});
  // k2 asks nothing, so the prices for x, which the dish had through k1, are dropped. Those for y
  // stay because the dish asks y itself.
  writeDishMove(write_, dishes_.doc("p"), priced, targets, "k2");
  EXPECT_EQ(jsonText(write_.data.back()), R"({"categoryId":"k2","choicePrices":{"y":{"any":3.0}}})");
  // k3 asks x, so its prices stay, including the one for "gone". A move is given no choices to
  // look answers up in, so it prunes by choice and not by answer, unlike `writeDish` above.
  writeDishMove(write_, dishes_.doc("p"), priced, targets, "k3");
  EXPECT_EQ(jsonText(write_.data.back()),
            R"({"categoryId":"k3","choicePrices":{"x":{"a":1.0,"gone":2.0},"y":{"any":3.0}}})");
  EXPECT_EQ(std::count(write_.ops.begin(), write_.ops.end(), "change k3"), 1);

  // Own choices: only the ones the dish didn't ask before are stamped.
  LinkedChoices fresh(choices_, {{"x", std::nullopt}, {"y", std::nullopt}});
  write_.ops.clear();
  // The dish asked y before and now asks y and x, so x alone gets a stamp, and the stamp goes
  // before the change of the dish. Both choices are unreadable here, which doesn't stop a dish
  // from asking them. The ids are stored in the order given.
  writeDishChoices(write_, dishes_.doc("p"), priced, {"y", "x"}, ChoicePrices{}, fresh);
  EXPECT_EQ(write_.ops, (std::vector<std::string>{"change x", "change p"}));
  EXPECT_EQ(jsonText(write_.data.back()), R"({"choiceIds":["y","x"],"choicePrices":{}})");
}

TEST_F(MenuStepsTest, AnUnreadableCategoryRefusesTheDish) {
  // `nullopt` marks a category that exists but can't be read. It is refused with its own text,
  // which gives the id and tells the user what to do, unlike a category that is gone.
  LinkedCategories categories(categories_, {{"k1", std::nullopt}});
  LinkedChoices choices(choices_, {});
  const MenuItemModel dish{"d", "Soup", "k1", 5.0, true, "", {}, {}};
  EXPECT_EQ(thrownText([&] { writeDish(write_, dishes_.doc("d"), dish, categories, choices); }),
            "A category could not be read (k1). Fix or delete it, then try again.");
  // An id of blanks alone counts as no category chosen, so the user is asked to choose one instead
  // of being told that a category is missing.
  EXPECT_EQ(thrownText([&] { writeDish(write_, dishes_.doc("d"), dish.withCategoryId(" "), categories, choices); }),
            "Soup: Choose a category.");
  EXPECT_TRUE(write_.ops.empty());
}

// ---- the repository's writes on the in-memory engine

// Each transaction attempt's writes, as "<op> <document id>".
struct WriteLog {
  // One inner list for each run of a transaction body, in the order they started. `loggedAttempt`
  // adds it before the body runs, so `LoggingWrite` can append to the last one. An empty inner
  // list means that a body ran and wrote nothing; no inner list means that no transaction was
  // started.
  std::vector<std::vector<std::string>> attempts;
  std::size_t count(std::size_t attempt, const std::string& prefix) const {
    // Matches from the start of the entry, so "change menuItems/" counts a whole collection, and
    // "change categories/k2" would count k20 as well. The attempt index isn't checked against the
    // size, so assert the number of attempts before counting in a later one.
    return std::count_if(attempts[attempt].begin(), attempts[attempt].end(),
                         [&](const std::string& op) { return op.rfind(prefix, 0) == 0; });
  }
};

// Notes each write and hands it on to the transaction's own writer; reads and queries are passed
// on without a note. The inner writer is held by reference and must outlive this object, whereas
// the log is shared so that the test can read it after the transaction has ended.
class LoggingWrite final : public SetUpWrite {
 public:
  LoggingWrite(SetUpWrite& inner, std::shared_ptr<WriteLog> log) : inner_(inner), log_(std::move(log)) {}
  QCoro::Task<StoredDocument> read(cloud::DocumentReference d) override { return inner_.read(std::move(d)); }
  // The comma makes the note come first, so a write shows in the log even when the inner call
  // throws.
  void put(const cloud::DocumentReference& d, cloud::ValueMap m) override { note("put", d), inner_.put(d, std::move(m)); }
  void merge(const cloud::DocumentReference& d, cloud::ValueMap m) override {
    note("merge", d), inner_.merge(d, std::move(m));
  }
  void change(const cloud::DocumentReference& d, cloud::ValueMap m) override {
    note("change", d), inner_.change(d, std::move(m));
  }
  void remove(const cloud::DocumentReference& d) override { note("remove", d), inner_.remove(d); }
  QCoro::Task<QueriedDocuments> queryAll(cloud::CollectionReference c) override { return inner_.queryAll(c); }
  QCoro::Task<QueriedDocuments> queryEqual(cloud::CollectionReference c, std::string f, cloud::Value v) override {
    return inner_.queryEqual(std::move(c), std::move(f), std::move(v));
  }
  QCoro::Task<QueriedDocuments> queryContaining(cloud::CollectionReference c, std::string f,
                                                cloud::Value v) override {
    return inner_.queryContaining(std::move(c), std::move(f), std::move(v));
  }

 private:
  void note(const char* op, const cloud::DocumentReference& d) {
    // Unlike the plain recorder, entries here include the collection, as in "change menuItems/d7",
    // because a dish, a category and a choice may be written in the same attempt.
    log_->attempts.back().push_back(std::string(op) + " " + d.parent().id() + "/" + d.id());
  }
  SetUpWrite& inner_;
  std::shared_ptr<WriteLog> log_;
};

// Opens the log entry and runs the body on a logging writer. The body is taken by value because
// this is a coroutine: its copy and the logging writer live in the coroutine's frame until the run
// ends. The writer behind the pointer belongs to the transaction and has to stay alive for as
// long.
QCoro::Task<void> loggedAttempt(OnlineWriter::Body body, SetUpWrite* write, std::shared_ptr<WriteLog> log) {
  log->attempts.emplace_back();
  LoggingWrite logging(*write, log);
  auto run = body(logging);
  co_await run;
}

QCoro::Task<void> bodyThenAbort(OnlineWriter::Body body, SetUpWrite* write) {
  auto run = body(*write);
  co_await run;
  // Thrown after the body has finished, so all its writes were made inside the transaction but
  // aren't committed. This stands for a run whose work was lost at the last moment.
  throw CloudException("aborted", "");
}

// Runs the body twice, as a transaction whose answer was lost and that was run again: the first
// run lands (or is thrown away), `between` runs, then the second run.
QCoro::Task<void> runTwice(OnlineWriter::TransactionRunner inner, OnlineWriter::Body body, bool firstLands,
                           std::function<QCoro::Task<void>()> between) {
  if (firstLands) {
    auto first = inner(body);
    co_await first;
  } else {
    // Swallows a `CloudException` alone, which is what the abort throws. An exception of an
    // unrelated type from the body leaves here at once, and neither `between` nor the second run
    // takes place.
    try {
      auto first = inner([body](SetUpWrite& write) { return bodyThenAbort(body, &write); });
      co_await first;
    } catch (const CloudException&) {
    }
  }
  // An empty function means that nothing happens between the two runs. Otherwise the step finishes
  // completely first, so the second run sees what it wrote.
  if (between) {
    auto step = between();
    co_await step;
  }
  // An error of this run isn't caught: it goes to the writer, just as the error of a real re-run
  // would.
  auto second = inner(body);
  co_await second;
}

// Runs the real repository as the owner's device against an in-memory server. The constructor body
// calls `useRunner` once all members exist; a test may call it again to simulate lost answers or
// interference, and keeps the same log, server and stored documents.
class MenuWritesTest : public ::testing::Test {
 protected:
  MenuWritesTest() { useRunner(OnlineWriter::transactionsOf(owner_.client)); }

  // Rebuilds the writer and the repository around the given runner, since the repository holds the
  // writer it was made with. The logging wraps the body and not the runner, so a runner that runs
  // the body twice produces two log entries.
  void useRunner(OnlineWriter::TransactionRunner runner) {
    auto log = log_;
    OnlineWriter::TransactionRunner logged = [runner, log](OnlineWriter::Body body) {
      return runner([body, log](SetUpWrite& write) { return loggedAttempt(body, &write, log); });
    };
    writer_ = OnlineWriter::create([] { return Stream<ConnectionStatus>::value(ConnectionStatus::online); },
                                   std::move(logged), OnlineWriter::serverChecksOf());
    repository_ = std::make_shared<MenuFirestoreRepository>(kOwnerMenuWrites, owner_.client, writer_, &firestoreServerDoc);
  }

  void putAll(const cloud::CollectionReference& collection, const std::vector<cloud::ValueMap>& maps) {
    // Commits in batches of 400 through the owner's client, past the writer, so seeding never
    // shows in the log. Each map needs a text "id", which becomes the document id. An existing
    // document is replaced as a whole, and with it any stamp it had.
    for (std::size_t at = 0; at < maps.size(); at += 400) {
      auto batch = owner_.client->batch();
      for (std::size_t i = at; i < std::min(maps.size(), at + 400); ++i)
        batch.set(collection.doc(maps[i].at("id").asText()), maps[i]);
      finish(batch.commit());
    }
  }
  std::optional<cloud::ValueMap> stored(const cloud::DocumentReference& document) {
    return finish(firestoreServerDoc(document));
  }
  static cloud::ValueMap category(const std::string& id, const std::string& name, std::int64_t position,
                                  std::vector<std::string> choiceIds = {}) {
    return MenuCategoryModel{id, name, 0xFF2A9D8Fu, position, choiceIds}.toMap();
  }
  static cloud::ValueMap dish(const std::string& id, const std::string& categoryId, ChoicePrices prices = {}) {
    // The dish asks no choice of its own, so prices given here belong to choices asked through its
    // category.
    return MenuItemModel{id, "Dish " + id, categoryId, 5.0, true, "", {}, std::move(prices)}.toMap();
  }
  static cloud::ValueMap choice(const std::string& id, const std::string& name) {
    return MenuChoice{id, name, ChoicePick::one, std::nullopt, false, {{"a", "A", 0, false}, {"b", "B", 0, false}}}
        .toMap();
  }

  // Declared first, so it is constructed before the clients and the writer below and destroyed
  // after them.
  ScopedVirtualClock clock_;
  testing::ScopedRecordingSink reports_;
  std::shared_ptr<cloud::DocumentStore> server_ = std::make_shared<cloud::DocumentStore>();
  Device owner_{server_, user(kOwnerMenuWrites)};
  cloud::FirestoreBusinessPaths paths_{owner_.client};
  cloud::CollectionReference categories_ = paths_.categories(kOwnerMenuWrites);
  cloud::CollectionReference choices_ = paths_.choices(kOwnerMenuWrites);
  cloud::CollectionReference dishes_ = paths_.menuItems(kOwnerMenuWrites);
  std::shared_ptr<WriteLog> log_ = std::make_shared<WriteLog>();
  std::shared_ptr<OnlineWriter> writer_;
  std::shared_ptr<MenuFirestoreRepository> repository_;
};

TEST_F(MenuWritesTest, ADishSaveFilesItAndTheCategoryMustStillBeThere) {
  putAll(categories_, {category("k1", "Mains", 0, {"x"})});
  putAll(choices_, {choice("x", "Sauce"), choice("y", "Size")});
  // k1 asks x and the dish asks y, so prices for x are allowed. The one for "old" is dropped on
  // saving because x has just the answers a and b.
  const MenuItemModel soup{"d1", "Soup", "k1", 4.5, true, "", {"y"}, {{"x", {{"a", 1.0}, {"old", 2.0}}}}};
  finish(repository_->saveMenuItem(soup));
  const auto saved = stored(dishes_.doc("d1"));
  ASSERT_TRUE(saved);
  EXPECT_EQ(jsonText(saved->at("choicePrices").asMap()), R"({"x":{"a":1.0}})");
  EXPECT_TRUE(stored(categories_.doc("k1"))->contains("filedAt"));
  EXPECT_TRUE(stored(choices_.doc("y"))->contains("linkedAt"));
  EXPECT_FALSE(stored(choices_.doc("x"))->contains("linkedAt"));  // asked through the category

  finish(categories_.doc("k1").remove());
  EXPECT_EQ(thrownText([&] { finish(repository_->saveMenuItem(soup.withChoiceIds({}))); }),
            "That category no longer exists. Try again.");
  // The refused save carried no choices, so the one id still stored shows that the dish is as the
  // first save left it.
  EXPECT_EQ(stored(dishes_.doc("d1"))->at("choiceIds").asArray().size(), 1u);

  finish(repository_->deleteMenuItem("d1"));
  finish(repository_->deleteMenuItem("d1"));  // already gone: no error
  EXPECT_FALSE(stored(dishes_.doc("d1")));
}

TEST_F(MenuWritesTest, TwoTillsNamingCategoriesAlikeAtOnceOneFails) {
  putAll(categories_, {category("k1", "Starters", 0), category("k2", "Mains", 1)});
  // A second device of the same owner on the same server, with its own client, writer and
  // repository. Its transactions aren't logged.
  Device other(server_, user(kOwnerMenuWrites));
  auto otherWriter = OnlineWriter::create([] { return Stream<ConnectionStatus>::value(ConnectionStatus::online); },
                                          OnlineWriter::transactionsOf(other.client), OnlineWriter::serverChecksOf());
  auto otherRepository = std::make_shared<MenuFirestoreRepository>(kOwnerMenuWrites, other.client, otherWriter,
                                                                    &firestoreServerDoc);
  // The arguments are the category, the choices to link, the colour, the name and the choices to
  // unlink; `nullopt` leaves the colour or name alone. Both saves are started before either is
  // waited for. They write different categories, so the clash has to be found through what they
  // share, the names of the menu.
  auto first = repository_->saveCategory("k1", {}, std::nullopt, std::string("Drinks"), {});
  auto second = otherRepository->saveCategory("k2", {}, std::nullopt, std::string(" drinks "), {});
  const std::string firstOutcome = thrownText([&] { finish(std::move(first)); });
  const std::string secondOutcome = thrownText([&] { finish(std::move(second)); });
  const std::vector<std::string> outcomes{firstOutcome, secondOutcome};
  // Exactly one save succeeds and the other gets the text about the taken name. Which one wins is
  // left open, so don't tie an assertion to the first or the second.
  EXPECT_EQ(std::count(outcomes.begin(), outcomes.end(), ""), 1) << firstOutcome << " / " << secondOutcome;
  EXPECT_EQ(std::count(outcomes.begin(), outcomes.end(), "That category name already exists."), 1);

  // Creating one whose name differs only in capitals and spacing names the stored one.
  EXPECT_EQ(thrownText([&] { finish(repository_->createCategory("DRINKS", "k3")); }),
            "Category \"Drinks\" already exists.");
  EXPECT_EQ(finish(repository_->createCategory("soups", "k3")), "k3");
  const auto made = stored(categories_.doc("k3"));
  ASSERT_TRUE(made);
  EXPECT_EQ(made->at("name").asText(), "Soups");
  // The stored categories sit at 0 and 1, so the new one goes behind them at 2.
  EXPECT_EQ(made->at("position").asInteger(), 2);
}

TEST_F(MenuWritesTest, LinkingAChoiceDeletedMeanwhileWritesNothing) {
  putAll(categories_, {category("k1", "Mains", 0)});
  putAll(choices_, {choice("x", "Sauce")});
  finish(choices_.doc("x").remove());
  const auto before = stored(categories_.doc("k1"));
  // A colour is sent along with the dead link, so a save that applied one part and refused the
  // other would show as a changed category.
  EXPECT_EQ(thrownText([&] { finish(repository_->saveCategory("k1", {"x"}, 0xFF000000u, std::nullopt, {})); }),
            "That choice no longer exists. Try again.");
  EXPECT_EQ(stored(categories_.doc("k1")), before);
  ASSERT_FALSE(log_->attempts.empty());
  // An attempt was started and its list is empty: the choice was looked up inside the transaction,
  // before the first write.
  EXPECT_TRUE(log_->attempts.back().empty());
}

TEST_F(MenuWritesTest, ACategorySaveCountsItsWritesBeforeWritingAny) {
  // Unlinking u and linking two choices while 498 filed dishes need new prices: 501 writes.
  putAll(categories_, {category("k1", "Mains", 0, {"u"})});
  putAll(choices_, {choice("u", "Sauce"), choice("n1", "Size"), choice("n2", "Side")});
  std::vector<cloud::ValueMap> filed;
  // Each dish has a price for u, which none of them asks itself, so unlinking u from k1 makes all
  // 498 need a change. With two choice stamps and the category itself that is 498 + 2 + 1 = 501,
  // one over the limit.
  for (int i = 0; i < 498; ++i) filed.push_back(dish("d" + std::to_string(i), "k1", {{"u", {{"a", 1.0}}}}));
  putAll(dishes_, filed);
  EXPECT_EQ(thrownText([&] { finish(repository_->saveCategory("k1", {"n1", "n2"}, std::nullopt, std::nullopt, {"u"})); }),
            "\"Mains\" has too many dishes to change its choices in one save.");
  EXPECT_TRUE(log_->attempts.back().empty());

  // This replaces d0 with a dish without prices. It no longer needs a change, and 497 + 2 + 1 =
  // 500 just fits into a single transaction.
  putAll(dishes_, {dish("d0", "k1")});  // one dish less to reprice: 500 writes go through
  log_->attempts.clear();
  finish(repository_->saveCategory("k1", {"n1", "n2"}, std::nullopt, std::nullopt, {"u"}));
  ASSERT_EQ(log_->attempts.size(), 1u);
  EXPECT_EQ(log_->count(0, "change menuItems/"), 497u);
  EXPECT_EQ(log_->count(0, "change choices/"), 2u);
  EXPECT_EQ(jsonText(stored(dishes_.doc("d7"))->at("choicePrices").asMap()), "{}");
  const auto ids = stored(categories_.doc("k1"))->at("choiceIds").asArray();
  ASSERT_EQ(ids.size(), 2u);
  EXPECT_EQ(ids[0].asText(), "n1");

  // Only linking reads and changes no dish.
  log_->attempts.clear();
  putAll(choices_, {choice("n3", "Dip")});
  finish(repository_->saveCategory("k1", {"n3"}, std::nullopt, std::nullopt, {}));
  EXPECT_EQ(log_->count(0, "change menuItems/"), 0u);
}

TEST_F(MenuWritesTest, DeletingACategoryMovesItsDishesInPassesThenRemovesIt) {
  putAll(categories_, {category("k1", "Mains", 0), category("k2", "Sides", 1)});
  std::vector<cloud::ValueMap> filed;
  for (int i = 0; i < 950; ++i) filed.push_back(dish("d" + std::to_string(i), "k1"));
  putAll(dishes_, filed);
  // Dishes are filed here, so a target is needed, and the category being deleted can't be its own
  // target. Both cases get the same text.
  EXPECT_EQ(thrownText([&] { finish(repository_->deleteCategory("k1", std::nullopt)); }),
            "Choose the category to move its dishes to.");
  EXPECT_EQ(thrownText([&] { finish(repository_->deleteCategory("k1", std::string("k1"))); }),
            "Choose the category to move its dishes to.");
  log_->attempts.clear();
  finish(repository_->deleteCategory("k1", std::string("k2")));
  // 950 dishes take passes of 400, 400 and 150. The category is removed by a fourth one that has
  // no dish left to move, so the category stays until its last dish is elsewhere.
  ASSERT_EQ(log_->attempts.size(), 4u);
  EXPECT_EQ(log_->count(0, "change menuItems/"), 400u);
  EXPECT_EQ(log_->count(1, "change menuItems/"), 400u);
  EXPECT_EQ(log_->count(2, "change menuItems/"), 150u);
  EXPECT_EQ(log_->count(0, "change categories/k2"), 1u);  // filed once a pass
  EXPECT_EQ(log_->attempts[3], (std::vector<std::string>{"remove categories/k1"}));
  EXPECT_FALSE(stored(categories_.doc("k1")));
  EXPECT_EQ(stored(dishes_.doc("d949"))->at("categoryId").asText(), "k2");

  // An empty category goes in one pass, without a target; one already gone too.
  putAll(categories_, {category("k3", "Bowls", 2)});
  log_->attempts.clear();
  finish(repository_->deleteCategory("k3", std::nullopt));
  // The empty string means that nothing was thrown: k9 was never stored, and deleting it counts as
  // done. It still takes one attempt, the second of the two expected below.
  EXPECT_EQ(thrownText([&] { finish(repository_->deleteCategory("k9", std::nullopt)); }), "");
  EXPECT_EQ(log_->attempts.size(), 2u);
  EXPECT_FALSE(stored(categories_.doc("k3")));
}

TEST_F(MenuWritesTest, MovingDishesRunsOneTransactionPer400AndSkipsTheGone) {
  putAll(categories_, {category("k1", "Mains", 0), category("k2", "Sides", 1)});
  std::vector<cloud::ValueMap> all;
  std::vector<std::string> ids;
  for (int i = 0; i < 1000; ++i) {
    ids.push_back("d" + std::to_string(i));
    if (i != 500) all.push_back(dish(ids.back(), "k1"));
  }
  putAll(dishes_, all);
  // Pieces are cut from the list of ids before any dish is looked up, so the missing d500 isn't
  // made up for by a later dish: it falls in the second piece, 400 to 799, which changes 399.
  finish(repository_->moveMenuItems(ids, "k2"));
  ASSERT_EQ(log_->attempts.size(), 3u);
  EXPECT_EQ(log_->count(0, "change menuItems/"), 400u);
  EXPECT_EQ(log_->count(1, "change menuItems/"), 399u);
  EXPECT_EQ(log_->count(2, "change menuItems/"), 200u);
  EXPECT_FALSE(stored(dishes_.doc("d500")));
  EXPECT_EQ(stored(dishes_.doc("d999"))->at("categoryId").asText(), "k2");

  // A chunk with nothing to move doesn't look at the target.
  log_->attempts.clear();
  finish(repository_->moveMenuItems({"d500"}, "gone"));
  EXPECT_TRUE(log_->attempts[0].empty());
  // d1 exists, so here the target is looked up and refused, while the same target went unnoticed
  // with nothing to move.
  EXPECT_EQ(thrownText([&] { finish(repository_->moveMenuItems({"d1"}, "gone")); }),
            "That category no longer exists. Try again.");
}

TEST_F(MenuWritesTest, ReorderingClosesTheGapOfAMissingCategory) {
  putAll(categories_, {category("k1", "A", 5), category("k2", "B", 1), category("k3", "C", 0)});
  // The unknown id is dropped before positions are given out, so k3, k1 and k2 get 0, 1 and 2 and
  // not 0, 2 and 3. k3 held 0 already, which leaves two categories to write.
  finish(repository_->reorderCategories({"k3", "gone", "k1", "k2"}));
  EXPECT_EQ(stored(categories_.doc("k3"))->at("position").asInteger(), 0);
  EXPECT_EQ(stored(categories_.doc("k1"))->at("position").asInteger(), 1);
  EXPECT_EQ(stored(categories_.doc("k2"))->at("position").asInteger(), 2);
  EXPECT_EQ(log_->count(0, "put categories/"), 2u);  // k3 was already in place
  EXPECT_EQ(log_->count(0, "merge"), 0u);            // names don't change: the guard isn't touched
}

TEST_F(MenuWritesTest, SavingAChoicePrunesOnlyThePricesOfAnswersItLost) {
  putAll(categories_, {category("k1", "Mains", 0)});
  putAll(choices_, {choice("x", "Sauce"), choice("y", "Size")});
  putAll(dishes_, {dish("both", "k1", {{"x", {{"a", 1.0}, {"b", 2.0}}}, {"y", {{"a", 3.0}}}}),
                   dish("onlyB", "k1", {{"x", {{"b", 2.0}}}}), dish("none", "k1")});
  const MenuChoice renamed{"x", "Dip", ChoicePick::one, std::nullopt, false, {{"a", "A", 0, false}, {"b", "B", 0, false}}};
  // The second argument says whether the choice is a new one. With false the choice must still be
  // stored, and the save is refused if it isn't.
  finish(repository_->saveChoice(renamed, false));
  EXPECT_EQ(log_->count(0, "change menuItems/"), 0u);  // no answer lost: no dish read or written
  EXPECT_EQ(log_->count(0, "merge"), 1u);              // renamed: the name guard is stamped

  log_->attempts.clear();
  // Answer b is left out, and c has a blank name and is dropped, so a alone remains. The dish
  // "both" loses its price for b but keeps a and everything of y; "onlyB" loses its whole entry
  // for x; "none" had no prices and isn't written. That makes two changes.
  finish(repository_->saveChoice(renamed.withAnswers({{"a", "A", 0, false}, {"c", " ", 0, false}}), false));
  EXPECT_EQ(log_->count(0, "change menuItems/"), 2u);
  EXPECT_EQ(jsonText(stored(dishes_.doc("both"))->at("choicePrices").asMap()), R"({"x":{"a":1.0},"y":{"a":3.0}})");
  EXPECT_EQ(jsonText(stored(dishes_.doc("onlyB"))->at("choicePrices").asMap()), "{}");
  EXPECT_EQ(stored(choices_.doc("x"))->at("answers").asArray().size(), 1u);  // the blank answer dropped

  // A choice deleted on another till isn't brought back by a save of its old copy.
  finish(choices_.doc("y").remove());
  const MenuChoice size = MenuChoice::fromMap(choice("y", "Size"));
  EXPECT_EQ(thrownText([&] { finish(repository_->saveChoice(size, false)); }),
            "That choice no longer exists. Try again.");
  EXPECT_FALSE(stored(choices_.doc("y")));
  // The same choice saved as new is accepted, which shows that the refusal above came from the
  // flag and not from the content.
  finish(repository_->saveChoice(size, true));
  EXPECT_TRUE(stored(choices_.doc("y")));
}

TEST_F(MenuWritesTest, DeletingAChoiceTakesItOffEverythingThenRemovesIt) {
  putAll(categories_, {category("k1", "Mains", 0, {"x", "z"}), category("k2", "Sides", 1)});
  putAll(choices_, {choice("x", "Sauce"), choice("z", "Size")});
  std::vector<cloud::ValueMap> all;
  for (int i = 0; i < 450; ++i)
    all.push_back(MenuItemModel{"d" + std::to_string(i), "Dish", "k2", 5.0, true, "", {"x"}, {{"x", {{"a", 1.0}}}}}
                      .toMap());
  all.push_back(dish("plain", "k2"));
  putAll(dishes_, all);
  // The result counts one category and 450 dishes. With 400 writes to a pass, the first takes the
  // category and 399 dishes and the second the other 51; the choice goes in a third, once nothing
  // refers to it. "plain" doesn't mention x and is in neither count.
  EXPECT_EQ(finish(repository_->deleteChoice("x")), (ChoiceDeleteCounts{1, 450}));
  ASSERT_EQ(log_->attempts.size(), 3u);  // 1 category + 399 dishes, 51 dishes, then the removal
  EXPECT_EQ(log_->count(0, "change menuItems/"), 399u);
  EXPECT_EQ(log_->count(1, "change menuItems/"), 51u);
  EXPECT_EQ(log_->attempts[2], (std::vector<std::string>{"remove choices/x"}));
  EXPECT_EQ(jsonText(cloud::ValueMap{{"ids", stored(categories_.doc("k1"))->at("choiceIds")}}), R"({"ids":["z"]})");
  EXPECT_EQ(jsonText(stored(dishes_.doc("d7"))->at("choicePrices").asMap()), "{}");
  EXPECT_FALSE(stored(choices_.doc("x")));

  // Used nowhere: one pass that removes it; already gone: nothing to do.
  log_->attempts.clear();
  putAll(choices_, {choice("w", "Dip")});
  EXPECT_EQ(finish(repository_->deleteChoice("w")), (ChoiceDeleteCounts{0, 0}));
  EXPECT_EQ(finish(repository_->deleteChoice("w")), (ChoiceDeleteCounts{0, 0}));
  EXPECT_EQ(log_->attempts.size(), 2u);

  // A dish that mentions it but can't be read, and a listing category that can't be read, refuse.
  auto broken = dish("broken", "k2", {{"z", {{"a", 1.0}}}});
  // Without a name the dish can't be read, yet its prices still have the key "z". Leaving it as it
  // is would keep a reference to a deleted choice, so the deletion is refused and the dish named.
  broken.erase("name");
  putAll(dishes_, {broken});
  EXPECT_EQ(thrownText([&] { finish(repository_->deleteChoice("z")); }),
            "A dish could not be read (broken). Fix or delete it, then delete the choice again.");
  finish(dishes_.doc("broken").remove());
  auto unreadable = category("k1", "Mains", 0, {"z"});
  // Text in place of the colour number makes the category unreadable, while its list of choices
  // still names z.
  unreadable.set("color", "red");
  putAll(categories_, {unreadable});
  EXPECT_EQ(thrownText([&] { finish(repository_->deleteChoice("z")); }),
            "A category could not be read (k1). Fix or delete it, then try again.");
  // Both refusals came before the removal, so the choice is still there.
  EXPECT_TRUE(stored(choices_.doc("z")));
}

TEST_F(MenuWritesTest, ChoiceUsageWritesOnlyWhatChangesAndCountsTheDishes) {
  putAll(categories_, {category("k1", "Mains", 0), category("k2", "Sides", 1, {"x"})});
  putAll(choices_, {choice("x", "Sauce")});
  std::vector<cloud::ValueMap> mains;
  for (int i = 0; i < 30; ++i) mains.push_back(dish("m" + std::to_string(i), "k1"));
  mains.push_back(MenuItemModel{"own", "Own", "k1", 5.0, true, "", {"x"}, {}}.toMap());
  putAll(dishes_, mains);
  putAll(dishes_, {MenuItemModel{"side", "Side", "k2", 5.0, true, "", {}, {{"x", {{"a", 1.0}}}}}.toMap(),
                   MenuItemModel{"sideOwn", "Side own", "k2", 5.0, true, "", {"x"}, {{"x", {{"a", 1.0}}}}}.toMap()});

  // On for a category of 31 dishes, one of which already asks it itself.
  EXPECT_EQ(finish(repository_->setChoiceUsage("x", {"k1"}, {}, {}, {})), (ChoiceUsageCounts{30, 0}));
  EXPECT_EQ(log_->count(0, "put categories/k1"), 1u);
  EXPECT_EQ(log_->count(0, "change menuItems/"), 0u);
  EXPECT_EQ(log_->count(0, "change choices/x"), 1u);

  // Off for a category: the dish asking it itself keeps it and its prices; the other loses them.
  log_->attempts.clear();
  // "side" asked x through k2 alone, so it stops and loses its prices: one dish counted and one
  // written. "sideOwn" has x among its own ids, so nothing changes for it.
  EXPECT_EQ(finish(repository_->setChoiceUsage("x", {}, {}, {"k2"}, {})), (ChoiceUsageCounts{0, 1}));
  EXPECT_EQ(jsonText(stored(dishes_.doc("side"))->at("choicePrices").asMap()), "{}");
  EXPECT_EQ(jsonText(stored(dishes_.doc("sideOwn"))->at("choicePrices").asMap()), R"({"x":{"a":1.0}})");
  EXPECT_EQ(log_->count(0, "change menuItems/"), 1u);

  // Off for a dish whose category asks it: its own ids lose it, it still asks it.
  log_->attempts.clear();
  // k1 has asked x since the first step, so taking it off the dish changes a document but not what
  // is asked, and both counts stay 0.
  EXPECT_EQ(finish(repository_->setChoiceUsage("x", {}, {}, {}, {"own"})), (ChoiceUsageCounts{0, 0}));
  EXPECT_EQ(stored(dishes_.doc("own"))->at("choiceIds").asArray().size(), 0u);

  // Limits: 500 ids refused before any transaction; only-off after a delete elsewhere goes through.
  log_->attempts.clear();
  // 250 + 250 ids make 500, one over the limit of 499. The lists repeat one id each, so it is the
  // length that counts and not the number of different dishes. The empty log shows that no
  // transaction was started.
  std::vector<std::string> on(250, "m1"), off(250, "m2");
  EXPECT_EQ(thrownText([&] { finish(repository_->setChoiceUsage("x", {}, on, {}, off)); }),
            "Choose up to 499 dishes at a time.");
  EXPECT_TRUE(log_->attempts.empty());
  finish(choices_.doc("x").remove());
  EXPECT_EQ(thrownText([&] { finish(repository_->setChoiceUsage("x", {}, {"m1"}, {}, {})); }),
            "That choice no longer exists. Try again.");
  // With x gone, turning it on is refused but turning it off still works, so leftovers can be
  // cleared. All 31 dishes of k1 stop asking it: the 30 plain ones and "own", which lost its own
  // id two steps earlier.
  EXPECT_EQ(finish(repository_->setChoiceUsage("x", {}, {}, {"k1"}, {})), (ChoiceUsageCounts{0, 31}));
}

// The engine itself refuses menu writes without the switch, whatever the client checked.
TEST_F(MenuWritesTest, TheEngineRefusesAWriteWithoutTheMenuSwitch) {
  putAll(categories_, {category("k1", "Mains", 0)});
  auto writeMember = [&](bool menuWrite) {
    // Puts the member record straight into the store, past both clients, so the staff device's own
    // rights play no part in setting up the case.
    server_->adminCommit({cloud::WriteOperation{
        cloud::WriteOperation::Kind::set, cloud::ResourcePath::parse("businesses/" + kOwnerMenuWrites + "/members/staff1"),
        cloud::ValueMap{{"uid", "staff1"},
                        {"status", "active"},
                        {"permissions", cloud::ValueMap{{"menuWrite", menuWrite}}}}}});
  };
  // The uid differs from the restaurant's id, so this user isn't the owner, and what it may do
  // depends on the member record.
  Device staff(server_, user("staff1"));
  auto staffWriter = OnlineWriter::create([] { return Stream<ConnectionStatus>::value(ConnectionStatus::online); },
                                          OnlineWriter::transactionsOf(staff.client), OnlineWriter::serverChecksOf());
  MenuFirestoreRepository staffMenu(kOwnerMenuWrites, staff.client, staffWriter, &firestoreServerDoc);
  const MenuItemModel soup{"d1", "Soup", "k1", 4.5, true, "", {}, {}};
  struct Case {
    std::optional<bool> menuWrite;  // none: no member record at all
    std::string code;
  };
  // The order of the cases matters because they share one store. The case without a record must
  // come before `writeMember` first runs, and the one that succeeds must come last, since it
  // leaves d1 stored.
  for (const Case& c : std::vector<Case>{{std::nullopt, "permission-denied"}, {false, "permission-denied"}, {true, ""}}) {
    if (c.menuWrite) writeMember(*c.menuWrite);
    EXPECT_EQ(cloud::testing::failureCode(staffMenu.saveMenuItem(soup)), c.code) << c.menuWrite.value_or(false);
    // Read back through the owner's client, so the check doesn't depend on what the staff member
    // may read.
    EXPECT_EQ(stored(dishes_.doc("d1")).has_value(), c.code.empty());
  }
}

// Writes a document outside any logged transaction, as another device would. Both parameters are
// taken by value, so they stay alive in the coroutine's frame while the write is pending.
QCoro::Task<void> createElsewhere(cloud::DocumentReference document, cloud::ValueMap data) {
  auto write = document.set(std::move(data));
  co_await write;
}

TEST_F(MenuWritesTest, AnUnconfirmedSaveThatLandedIsASuccessElseTheRerunsText) {
  auto inner = OnlineWriter::transactionsOf(owner_.client);
  // The first run landed, its answer was lost, and the re-run finds the name taken.
  useRunner([inner](OnlineWriter::Body body) { return runTwice(inner, body, true, {}); });
  // The second run is refused because "Drinks" is taken, but by k1 from the first run. The
  // category the save meant to create is stored, so the call returns its id instead of passing on
  // that refusal.
  EXPECT_EQ(finish(repository_->createCategory("Drinks", "k1")), "k1");
  EXPECT_TRUE(stored(categories_.doc("k1")));

  // The first run was lost; another till took the name before the re-run.
  Device other(server_, user(kOwnerMenuWrites));
  const auto taken = cloud::FirestoreBusinessPaths(other.client).categories(kOwnerMenuWrites).doc("k9");
  // Here the first run is thrown away, k9 takes the name, and the second run is refused. k2 isn't
  // stored, so the save didn't land and the refusal's text is what the user gets.
  useRunner([inner, taken](OnlineWriter::Body body) {
    return runTwice(inner, body, false, [taken] { return createElsewhere(taken, category("k9", "Soups", 7)); });
  });
  EXPECT_EQ(thrownText([&] { finish(repository_->createCategory("soups", "k2")); }),
            "Category \"Soups\" already exists.");
  EXPECT_FALSE(stored(categories_.doc("k2")));
}


// ---- whole-menu writes

QCoro::Task<void> stepThenRun(std::function<QCoro::Task<void>()> step, OnlineWriter::TransactionRunner inner,
                              OnlineWriter::Body body) {
  // The step is finished before the transaction starts, so the body reads what the step wrote
  // rather than racing with it.
  auto first = step();
  co_await first;
  auto run = inner(std::move(body));
  co_await run;
}

TEST_F(MenuWritesTest, DeleteMenuRemovesDishesThenCategoriesThenChoicesInPieces) {
  std::vector<cloud::ValueMap> categoryMaps, choiceMaps, dishMaps;
  std::vector<std::string> categoryIds, choiceIds, dishIds;
  for (int i = 0; i < 20; ++i) {
    categoryIds.push_back("k" + std::to_string(i));
    // All 20 categories list x0, so the choices can't go before the categories do: a choice that
    // is still listed refuses its piece, as the next test shows.
    categoryMaps.push_back(category(categoryIds.back(), "Category " + std::to_string(i), i, {"x0"}));
  }
  for (int i = 0; i < 10; ++i) {
    choiceIds.push_back("x" + std::to_string(i));
    choiceMaps.push_back(choice(choiceIds.back(), "Choice " + std::to_string(i)));
  }
  for (int i = 0; i < 900; ++i) {
    dishIds.push_back("d" + std::to_string(i));
    dishMaps.push_back(dish(dishIds.back(), categoryIds[std::size_t(i % 20)], {{"x1", {{"a", 1.0}}}}));
  }
  putAll(categories_, categoryMaps);
  putAll(choices_, choiceMaps);
  putAll(dishes_, dishMaps);
  // 900 dishes take three transactions of 400, 400 and 100; the 20 categories and the 10 choices
  // take one each. Dishes go first because a category with a dish still filed under it is refused.
  finish(repository_->deleteEntireMenu(dishIds, choiceIds, categoryIds));
  ASSERT_EQ(log_->attempts.size(), 5u);
  EXPECT_EQ(log_->count(0, "remove menuItems/"), 400u);
  EXPECT_EQ(log_->count(1, "remove menuItems/"), 400u);
  EXPECT_EQ(log_->count(2, "remove menuItems/"), 100u);
  EXPECT_EQ(log_->count(3, "remove categories/"), 20u);
  EXPECT_EQ(log_->count(4, "remove choices/"), 10u);
  EXPECT_TRUE(finish(dishes_.get(cloud::Source::server)).empty());
  EXPECT_TRUE(finish(categories_.get(cloud::Source::server)).empty());
  EXPECT_TRUE(finish(choices_.get(cloud::Source::server)).empty());
}

TEST_F(MenuWritesTest, DeleteMenuStopsWhenAnotherTillFilesADishMeanwhile) {
  putAll(categories_, {category("k1", "Mains", 0, {"x"}), category("k2", "Sides", 1)});
  putAll(choices_, {choice("x", "Sauce"), choice("y", "Size")});
  putAll(dishes_, {dish("d1", "k1"), dish("d2", "k2")});
  Device other(server_, user(kOwnerMenuWrites));
  const auto added = cloud::FirestoreBusinessPaths(other.client).menuItems(kOwnerMenuWrites).doc("d9");
  auto inner = OnlineWriter::transactionsOf(owner_.client);
  // The counter is shared because the runner is copied into the writer; each copy must count the
  // same transactions.
  auto runs = std::make_shared<int>(0);
  // Just before the category piece (the second transaction), a dish is filed under k2.
  useRunner([inner, runs, added](OnlineWriter::Body body) {
    // The first transaction removes d1 and d2, the second would remove the categories. Adding d9
    // between them gives a dish that isn't in the list handed to `deleteEntireMenu`.
    if (++*runs != 2) return inner(std::move(body));
    return stepThenRun([added] { return createElsewhere(added, dish("d9", "k2")); }, inner, std::move(body));
  });
  EXPECT_EQ(thrownText([&] { finish(repository_->deleteEntireMenu({"d1", "d2"}, {"x", "y"}, {"k1", "k2"})); }),
            "A dish was added on another tablet meanwhile. Delete Menu again.");
  // The pieces are separate transactions, so d1 stays deleted although a later piece is refused.
  // Within the refused piece k1 stays too, even though the new dish is filed under k2, and the
  // choices are never reached.
  EXPECT_FALSE(stored(dishes_.doc("d1")));
  EXPECT_TRUE(stored(dishes_.doc("d9")));
  EXPECT_TRUE(stored(categories_.doc("k1")));  // nothing of the refused piece is removed
  EXPECT_TRUE(stored(categories_.doc("k2")));
  EXPECT_TRUE(stored(choices_.doc("x")));

  // A choice still listed by a category that isn't being deleted refuses the choice piece.
  useRunner(inner);
  putAll(categories_, {category("k3", "Bowls", 2, {"y"})});
  // d9 is now in the list, so the dish and category pieces go through and k2 is gone afterwards.
  // k3 isn't in the list and still asks y, so the last piece is refused.
  EXPECT_EQ(thrownText([&] { finish(repository_->deleteEntireMenu({"d9"}, {"y"}, {"k1", "k2"})); }),
            "A dish was added on another tablet meanwhile. Delete Menu again.");
  EXPECT_FALSE(stored(categories_.doc("k2")));
  EXPECT_TRUE(stored(choices_.doc("y")));

  // No restaurant id and no client: the refusal has to come before the client is used, even though
  // all the lists are empty.
  const MenuFirestoreRepository nowhere("", nullptr, writer_, &firestoreServerDoc);
  EXPECT_EQ(thrownText([&] { finish(nowhere.deleteEntireMenu({}, {}, {})); }), "No restaurant is signed in.");
}

TEST_F(MenuWritesTest, AnImportWritesCategoriesChoicesThenDishesByCountedWrites) {
  putAll(categories_, {category("k0", "Mains", 0)});
  putAll(choices_, {choice("x0", "Sauce")});
  putAll(dishes_, {dish("old", "k0")});
  const std::vector<MenuCategoryModel> newCategories{{"k1", " starters ", 0xFF2A9D8Fu, 1, {}}};
  const std::vector<MenuChoice> newChoices{
      {"x1", "Size", ChoicePick::one, std::nullopt, false, {{"a", "Small", 0, false}}}};
  std::vector<MenuItemModel> newDishes;
  // Dishes alternate between the new k1 and the stored k0, and each asks the new x1 or the stored
  // x0. Both choices therefore occur in every piece. k1 and x1 must be stored by the earlier
  // pieces, or the dishes would be refused.
  for (int i = 0; i < 300; ++i)
    newDishes.push_back(MenuItemModel{"n" + std::to_string(i), "New " + std::to_string(i), i % 2 ? "k0" : "k1", 3.5,
                                      true, "", {i % 3 ? "x0" : "x1"}, {}});
  // The last list changes prices of stored dishes, each entry with the price first and the dish id
  // second. Its single entry still fits in the last piece beside the 34 dishes, so it adds no
  // transaction.
  finish(repository_->importMenu(newCategories, newChoices, newDishes, {{7.456, "old"}}));
  // One category piece, one choice piece, then dishes counted 3 each: 133, 133, 34 (+ the price).
  ASSERT_EQ(log_->attempts.size(), 5u);
  EXPECT_EQ(log_->count(0, "put categories/"), 1u);
  EXPECT_EQ(log_->count(1, "put choices/"), 1u);
  EXPECT_EQ(log_->count(2, "put menuItems/"), 133u);
  EXPECT_EQ(log_->count(3, "put menuItems/"), 133u);
  EXPECT_EQ(log_->count(4, "put menuItems/"), 34u);
  EXPECT_EQ(log_->count(4, "change menuItems/old"), 1u);
  // What was stamped is remembered for one transaction and not across pieces, so x0 and x1 are
  // stamped again in each dish piece.
  EXPECT_EQ(log_->count(2, "change choices/"), 2u);  // each choice stamped once a piece
  EXPECT_EQ(stored(categories_.doc("k1"))->at("name").asText(), "Starters");
  EXPECT_EQ(stored(dishes_.doc("old"))->at("basePrice").asReal(), 7.46);
  EXPECT_EQ(stored(dishes_.doc("n299"))->at("categoryId").asText(), "k0");

  // Only price changes: 200 a piece, each changing only the price.
  log_->attempts.clear();
  std::vector<MenuPriceChange> prices;
  for (int i = 0; i < 300; ++i) prices.push_back({9.0, "n" + std::to_string(i)});
  finish(repository_->importMenu({}, {}, {}, prices));
  ASSERT_EQ(log_->attempts.size(), 2u);
  EXPECT_EQ(log_->attempts[0].size(), 200u);
  // The name is still there, so the price change left the other fields alone.
  EXPECT_EQ(stored(dishes_.doc("n5"))->at("name").asText(), "New 5");
}

TEST_F(MenuWritesTest, AnImportRefusedByItsRulesWritesNothingOfThePiece) {
  putAll(categories_, {category("k0", "Mains", 0)});
  const MenuItemModel priced{"n1", "Soup", "k0", 4.0, true, "", {}, {}};
  struct Case {
    const char* what;
    std::vector<MenuCategoryModel> categories;
    std::vector<MenuChoice> choices;
    std::vector<MenuItemModel> dishes;
    std::string text;
  };
  const MenuChoice size{"x1", "Size", ChoicePick::one, std::nullopt, false, {{"a", "Small", 0, false}}};
  // In the second and third cases the names collide after trimming and without regard to case: "
  // MAINS " with the stored "Mains", and " size " with "Size" in the same import. In the second,
  // k1 is fine by itself, yet it isn't written either, since it shares a piece with the refused
  // k2.
  const std::vector<Case> cases{
      {"a dish without a read price", {{"k1", "Starters", 0, 1, {}}}, {}, {priced, priced.withCategoryId("k1")}, ""},
      {"a category named as a stored one", {{"k1", "Starters", 0, 1, {}}, {"k2", " MAINS ", 0, 2, {}}}, {}, {},
       "That category name already exists."},
      {"two choices alike", {}, {size, {"x2", " size ", ChoicePick::one, std::nullopt, false, {{"a", "Small", 0, false}}}},
       {}, "Size: A choice with this name already exists."},
      {"a new category linking a choice", {{"k1", "Starters", 0, 1, {"x9"}}}, {}, {},
       "That choice no longer exists. Try again."},
  };
  for (const Case& c : cases) {
    auto dishes = c.dishes;
    // Sets the price of the second dish to 0 and leaves the first at 4.0. Categories are written
    // before dishes, so k1 being absent afterwards shows that the prices are checked before the
    // first piece is sent.
    if (std::string(c.what) == "a dish without a read price") dishes.back().basePrice = 0;
    const std::string text = thrownText([&] { finish(repository_->importMenu(c.categories, c.choices, dishes, {})); });
    if (std::string(c.what) == "a dish without a read price")
      EXPECT_EQ(text, "Soup: Price not read. Enter a price.");
    else if (c.text.empty())
      EXPECT_FALSE(text.empty()) << c.what;
    else
      EXPECT_EQ(text, c.text) << c.what;
    EXPECT_FALSE(stored(categories_.doc("k1"))) << c.what;
    EXPECT_FALSE(stored(choices_.doc("x1"))) << c.what;
    EXPECT_FALSE(stored(dishes_.doc("n1"))) << c.what;
  }
}

}  // namespace
}  // namespace quorvel

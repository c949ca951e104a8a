/*
 * Saves edits to a restaurant's floor plan against an in-memory cloud and checks what is stored
 * and which message a refused save gives. A till is one device: a cloud connection, a provider
 * container and switches for its network. A test drafts changes from the plan as stored at that
 * moment, may then alter the store behind the till's back, saves, and reads the documents back
 * from the backend that the tills share. The owner is signed up first, since the owner's uid is
 * the business id in the document paths.
 */
#include "features/tables/models/floor_plan_draft.h"
#include "features/tables/providers/floor_providers.h"
#include "features/tables/providers/table_member_provider.h"

#include "core/data/business/business_scope.h"
#include "core/data/firebase/cloud_app_provider.h"
#include "core/data/firebase/cloud_backend.h"
#include "core/data/firebase/online_writer_provider.h"
#include "core/data/firestore/document_store.h"
#include "core/data/firestore/online_writer.h"
#include "core/data/firestore/recording_crash_sink.h"
#include "core/errors/error_types.h"
#include "core/errors/exceptions.h"
#include "core/providers/providers.h"
#include "features/auth/services/permission_checks.h"
#include "support/member_fixtures.h"
#include "support/run_task.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace quorvel {
namespace {

using cloud::ValueMap;

// Expected when the server no longer holds what the changes were drafted from. It is compared as a
// whole string, so the wording counts.
const std::string kChanged = "The floor plan changed on another device.";

// Sets the switch explicitly even when it is false, on a member who is active, so two results
// differ in nothing but ownership and this switch.
MemberValue memberWithTables(bool owner, bool tablesWrite) {
  MemberModel member = testing::memberWith(owner, "active");
  member.permissions.set("tablesWrite", tablesWrite);
  return MemberValue::data(member);
}

// The delete rule given to each till. It looks the id up when called, so a test can add a table to
// the set after the till was made. Both parameters are values because a coroutine keeps its own
// copy of them across a suspension, where a reference could dangle.
QCoro::Task<std::optional<std::string>> refuseListed(std::shared_ptr<std::set<std::string>> open, TableModel table) {
  if (open->contains(table.id)) co_return std::string("Settle or close this table before deleting it.");
  co_return std::nullopt;
}

// Turns a save into text so that success and refusal can be compared alike. Whatever does not
// derive from std::exception passes through to the caller.
QCoro::Task<std::string> outcomeOf(QCoro::Task<void> save) {
  try {
    co_await save;
    co_return "saved";
  } catch (const std::exception& e) {
    co_return e.what();
  }
}

// A QCoro task starts running when it is called, so both saves are already under way on arrival
// here and can overlap, although they are awaited in turn. The outcomes come in argument order,
// not in order of finishing.
QCoro::Task<std::vector<std::string>> bothOutcomes(QCoro::Task<std::string> first, QCoro::Task<std::string> second) {
  std::vector<std::string> outcomes;
  outcomes.push_back(co_await first);
  outcomes.push_back(co_await second);
  co_return outcomes;
}

// One device's till: its own cloud connection and container. The transaction runner may be
// replaced to lose an answer or fail; the connection may be offline.
struct Till {
  std::shared_ptr<cloud::CloudApp> app;
  std::unique_ptr<ProviderContainer> container;
  // Looked up again whenever the writer asks for the connection status, so a test can flip it
  // between two saves on the same till.
  bool online = true;
  OnlineWriter::TransactionRunner runner;  // none: the client's own
  std::vector<ProviderSubscription> watching;

  std::shared_ptr<TableNotifier> tables() { return container->read(tableProvider.notifier()); }
  QCoro::Task<void> save(FloorPlanChanges changes) { return tables()->saveFloorPlan(std::move(changes)); }
};

class FloorPlanSaveTest : public ::testing::Test {
 protected:
  // Creates the account before the first write because owner_ is part of the paths. Both tables
  // start in r1, at columns 0 and 5, and neither room has a position yet.
  void SetUp() override {
    owner_ = testing::runTask(ownerApp()->auth()->createUserWithEmailAndPassword("owner@example.com", kPassword)).uid;
    write("businesses/" + owner_, ValueMap{{"name", "Bistro"}});
    writeRoom("r1", "Dining");
    writeRoom("r2", "Patio");
    writeTable("t1", "One", "r1", 0, 0);
    writeTable("t2", "Two", "r1", 5, 0);
  }
  // Drops the subscriptions before disposing of the container they were taken from.
  void TearDown() override {
    for (auto& till : tills_) {
      till->watching.clear();
      till->container->dispose();
    }
  }

  // Connects once and then hands out the same connection, so the sign-up in SetUp also holds for
  // the owner's tills made later.
  std::shared_ptr<cloud::CloudApp> ownerApp() {
    if (!ownerApp_) ownerApp_ = backend_->connectDevice();
    return ownerApp_;
  }

  // The writer's callbacks keep a raw pointer to the till, so it lives on the heap: tills_ may
  // grow and move its unique_ptrs without moving the till. For the same reason the returned
  // reference stays valid when further tills are made.
  Till& till(std::shared_ptr<cloud::CloudApp> app, MemberValue member) {
    auto made = std::make_unique<Till>();
    Till* t = made.get();
    t->app = app;
    auto client = app->firestore();
    auto writer = OnlineWriter::create(
        [t] { return Stream<ConnectionStatus>::value(t->online ? ConnectionStatus::online : ConnectionStatus::offline); },
        [t, client](OnlineWriter::Body body) {
          // The runner is looked up at each transaction, which lets a test install or replace it
          // after the writer was built.
          return t->runner ? t->runner(std::move(body)) : OnlineWriter::transactionsOf(client)(std::move(body));
        },
        OnlineWriter::serverChecksOf());
    // The member is handed to the container directly instead of being read from the cloud, so what
    // the device believes can differ from the stored member record. The business is the owner's,
    // whoever is signed in.
    t->container = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
        cloudAppProvider.overrideWithValue(app),
        currentBusinessIdProvider.overrideWithValue(owner_),
        onlineWriterProvider.overrideWithValue(writer),
        tableMemberProvider.overrideWith([member](Ref&) { return member; }),
        tableDeleteRuleProvider.overrideWithValue(
            TableDeleteRule([open = open_](TableModel table) { return refuseListed(open, std::move(table)); })),
    });
    // The callback is empty because the subscription itself is what counts: it keeps tableProvider
    // listened to until TearDown.
    t->watching.push_back(t->container->listen(tableProvider, [](const auto&) {}));
    tills_.push_back(std::move(made));
    return *t;
  }
  Till& ownerTill() { return till(ownerApp(), memberWithTables(true, true)); }

  // A second device signed in as `email` (made on first use).
  std::shared_ptr<cloud::CloudApp> device(const std::string& email, bool create, std::string* uid = nullptr) {
    auto app = backend_->connectDevice();
    auto user = create ? testing::runTask(app->auth()->createUserWithEmailAndPassword(email, kPassword))
                       : testing::runTask(app->auth()->signInWithEmailAndPassword(email, kPassword));
    if (uid) *uid = user.uid;
    return app;
  }

  // Goes to the backend's store directly, not through a till, so it can also play a change made by
  // another device.
  void write(const std::string& path, ValueMap data) {
    backend_->documents()->adminCommit(
        {cloud::WriteOperation{cloud::WriteOperation::Kind::set, cloud::ResourcePath::parse(path), std::move(data)}});
  }
  void writeTable(const std::string& id, const std::string& name, const std::string& roomId, int column, int row) {
    write(tablePath(id), TableModel{id, name, 4, TableShape::square, TablePlacement{roomId, column, row, 0}}.toMap());
  }
  void writeRoom(const std::string& id, const std::string& name, std::optional<int> position = std::nullopt) {
    write(roomPath(id), RoomModel{id, name, 20, 20, position}.toMap());
  }
  std::string tablePath(const std::string& id) const { return "businesses/" + owner_ + "/tables/" + id; }
  std::string roomPath(const std::string& id) const { return "businesses/" + owner_ + "/rooms/" + id; }
  std::string markerPath() const { return "businesses/" + owner_ + "/settings/tableConfig"; }
  std::optional<ValueMap> stored(const std::string& path) const {
    return backend_->documents()->adminRead(cloud::ResourcePath::parse(path)).data;
  }
  // The id is part of the path, so it is added to the map before the model is built. A missing
  // document gives nullopt, which tests that use -> on the result rely on not happening.
  std::optional<TableModel> storedTable(const std::string& id) const {
    auto data = stored(tablePath(id));
    if (!data) return std::nullopt;
    return TableModel::fromMap(data->with("id", id));
  }

  // The plan as the editor sees it once the tables and rooms are known.
  FloorPlan live() {
    // The rooms are written out to match SetUp and are not read back, so a test that stores
    // another room has to add it to the plan itself. The tables are read from the store, and one
    // that is gone is left out.
    FloorPlan plan{{}, {RoomModel{"r1", "Dining", 20, 20, std::nullopt}, RoomModel{"r2", "Patio", 20, 20, std::nullopt}}};
    for (const char* id : {"t1", "t2"})
      if (auto table = storedTable(id)) plan.tables.push_back(*table);
    return plan;
  }
  // Drafts from t1 as stored at the time of the call, so a call made after another save starts
  // from that save's result. If the draft refuses the edit, std::get throws and the test fails
  // there.
  FloorPlanChanges renameT1(const std::string& name) {
    return std::get<DraftAccepted>(FloorPlanDraft().updateTable(live(), "t1", {.name = name})).draft.changes();
  }

  std::string saved(Till& till, FloorPlanChanges changes) { return testing::runTask(outcomeOf(till.save(std::move(changes)))); }

  static constexpr const char* kPassword = "correct horse battery";
  testing::ScopedRecordingSink reports_;
  std::shared_ptr<cloud::CloudBackend> backend_ = cloud::CloudBackend::inMemory();
  std::shared_ptr<cloud::CloudApp> ownerApp_;
  std::string owner_;
  // Ids of the tables that count as having an open visit, shared with the delete rule of each
  // till.
  std::shared_ptr<std::set<std::string>> open_ = std::make_shared<std::set<std::string>>();
  // Members are destroyed in reverse order, so the tills declared last go first, while the backend
  // they use still exists.
  std::vector<std::unique_ptr<Till>> tills_;
};

TEST_F(FloorPlanSaveTest, ADraftIsStoredWithItsMarker) {
  Till& owner = ownerTill();
  const FloorPlan plan = live();
  FloorPlanDraft draft = std::get<DraftAccepted>(FloorPlanDraft().updateTable(plan, "t1", {.name = "Window"})).draft;
  draft = std::get<DraftAccepted>(draft.addRoom(plan, "Bar", "r3")).draft;
  // The plan passed in still has no r3. The table is accepted because the draft carries the room
  // added in the step before, so these two steps cannot be swapped.
  draft = std::get<DraftAccepted>(draft.addTable(plan, "t3", "Three", "r3", 2, TableShape::round)).draft;
  draft = draft.deleteTable(plan, "t2");
  EXPECT_EQ(saved(owner, draft.numberRooms(plan).changes()), "saved");

  EXPECT_EQ(storedTable("t1")->name, "Window");
  EXPECT_FALSE(stored(tablePath("t2")));
  EXPECT_EQ(storedTable("t3")->placement->roomId, "r3");
  // Dining and Patio are numbered 0 and 1, which leaves 2 for Bar. The draft chose 32 by 18, as
  // addRoom was given no size.
  EXPECT_EQ(RoomModel::fromMap(stored(roomPath("r3"))->with("id", "r3")), (RoomModel{"r3", "Bar", 32, 18, 2}));
  const auto marker = stored(markerPath());
  ASSERT_TRUE(marker);
  std::vector<std::string> keys;
  for (const auto& entry : *marker) keys.push_back(entry.key);
  // A vector comparison, so the order of the two keys is checked as well as their names.
  EXPECT_EQ(keys, (std::vector<std::string>{"updatedAt", "saveToken"}));
  EXPECT_TRUE(marker->find("updatedAt")->isTimestamp());
  EXPECT_EQ(marker->find("saveToken")->asText().size(), 20u);

  // A second save replaces the marker whole with a token of its own.
  const std::string first = marker->find("saveToken")->asText();
  EXPECT_EQ(saved(owner, renameT1("Corner")), "saved");
  EXPECT_NE(stored(markerPath())->find("saveToken")->asText(), first);
  EXPECT_EQ(stored(markerPath())->size(), 2u);
}

TEST_F(FloorPlanSaveTest, PositionsOnlyWriteThoseRoomsAndTheMarker) {
  writeRoom("r3", "Attic", 0);  // r1 and r2 have no position, so they are numbered after it
  Till& owner = ownerTill();
  std::set<std::string> written;
  // Registered after the room above is stored, so that write is not collected. The callback holds
  // a reference to a local set, which is why it is removed again before the test ends.
  const int watcher = backend_->documents()->watch({[&](const std::set<cloud::ResourcePath>& changed) {
                                                       for (const auto& path : changed) written.insert(path.toString());
                                                     },
                                                     {}});
  FloorPlan plan = live();
  plan.rooms.push_back(RoomModel{"r3", "Attic", 20, 20, 0});
  EXPECT_EQ(saved(owner, FloorPlanDraft().numberRooms(plan).changes()), "saved");
  backend_->documents()->unwatch(watcher);
  // Attic already has position 0 and keeps it, so r3 is not written, and neither are the tables.
  EXPECT_EQ(written, (std::set<std::string>{roomPath("r1"), roomPath("r2"), markerPath()}));
  // Attic is 0, so Dining becomes 1 and Patio 2.
  EXPECT_EQ(stored(roomPath("r1"))->find("position")->asInteger(), 1);
}

TEST_F(FloorPlanSaveTest, TwoTillsAtOnce) {
  Till& first = ownerTill();
  // Signs in to the account that SetUp created, on a connection of its own.
  Till& second = till(device("owner@example.com", false), memberWithTables(true, true));
  // The same table changed two ways: exactly one wins.
  auto outcomes = testing::runTask(bothOutcomes(outcomeOf(first.save(renameT1("Window"))),
                                                outcomeOf(second.save(renameT1("Door")))));
  // Which till wins is left open, so the outcomes are sorted. The capital T puts the refusal
  // before "saved".
  std::sort(outcomes.begin(), outcomes.end());
  EXPECT_EQ(outcomes, (std::vector<std::string>{kChanged, "saved"}));
  const std::string name = storedTable("t1")->name;
  EXPECT_TRUE(name == "Window" || name == "Door") << name;

  // Changes that still match the server both go through.
  const FloorPlan plan = live();
  // Both changes are drafted from one plan but touch different documents, t2 and r2. Each save
  // also replaces the marker, and that must not count as a conflict.
  const auto moveT2 = std::get<DraftAccepted>(FloorPlanDraft().placeAt(plan, "t2", 10, "r1", 10)).draft.changes();
  const auto renameRoom = std::get<DraftAccepted>(FloorPlanDraft().renameRoom(plan, "r2", "Garden")).draft.changes();
  outcomes = testing::runTask(bothOutcomes(outcomeOf(first.save(moveT2)), outcomeOf(second.save(renameRoom))));
  EXPECT_EQ(outcomes, (std::vector<std::string>{"saved", "saved"}));
  EXPECT_EQ(storedTable("t2")->placement->column, 10);
  EXPECT_EQ(stored(roomPath("r2"))->find("name")->asText(), "Garden");
}

// Runs the body in a transaction that commits, then again as if the answer had been lost and the
// client tried once more: the second run meets its own writes.
QCoro::Task<void> commitThenRetry(OnlineWriter::TransactionRunner real, OnlineWriter::Body body) {
  // The body is copied here, not moved, because the second run needs it again.
  auto first = real(body);
  co_await first;
  auto again = real(body);
  co_await again;
}

// The body's first run is followed by another device's change, and its commit collides.
QCoro::Task<void> runThenChangeElsewhere(OnlineWriter::Body body, SetUpWrite& write, std::shared_ptr<int> runs,
                                         std::function<void()> elsewhere) {
  // Each attempt is a separate call, so the count lives behind a shared pointer. The value before
  // the increment is 0 on the first attempt alone.
  const bool first = (*runs)++ == 0;
  auto run = body(write);
  co_await run;
  // Has to come after the body has done its reads and before the commit, so that the next attempt
  // is the one that meets the change.
  if (first) elsewhere();
}

// On a retry the body finds t1 already called Window, though its changes were drafted from One.
// That looks like another device's edit, and the save token in the marker is what tells the two
// apart.
TEST_F(FloorPlanSaveTest, ARetriedRefusalIsSettledByTheMarker) {
  Till& owner = ownerTill();
  const auto real = OnlineWriter::transactionsOf(owner.app->firestore());
  // The lambda just calls a named coroutine that takes its values as parameters. If the lambda
  // were a coroutine itself, its captures would stay in the closure and could be gone when it
  // resumes.
  owner.runner = [real](OnlineWriter::Body body) { return commitThenRetry(real, std::move(body)); };
  EXPECT_EQ(saved(owner, renameT1("Window")), "saved");
  EXPECT_EQ(storedTable("t1")->name, "Window");

  // The first run did not commit and the retry meets another device's change: refused.
  auto runs = std::make_shared<int>(0);
  owner.runner = [this, real, runs](OnlineWriter::Body body) {
    // Makes the first attempt's commit fail, so the body is run a second time.
    backend_->documents()->failNextTransactionCommits(1);
    OnlineWriter::Body watched = [this, body, runs](SetUpWrite& write) {
      return runThenChangeElsewhere(body, write, runs, [this] { writeTable("t1", "Elsewhere", "r1", 0, 0); });
    };
    return real(std::move(watched));
  };
  // Drafted from Window, but the second attempt finds Elsewhere. Nothing of this save was
  // committed, so the marker still belongs to the earlier one and the refusal stands.
  EXPECT_EQ(saved(owner, renameT1("Corner")), kChanged);
  EXPECT_EQ(*runs, 2);
  EXPECT_EQ(storedTable("t1")->name, "Elsewhere");
}

QCoro::Task<void> unreachable(OnlineWriter::Body) {
  throw CloudException("unavailable", "The service is currently unavailable.");
  // Not reached, but it makes the function a coroutine, so the exception is kept in the task and
  // thrown at the await, not at the call.
  co_return;
}

TEST_F(FloorPlanSaveTest, OfflineAndUnconfirmedSavesStoreNothing) {
  Till& owner = ownerTill();
  owner.online = false;
  EXPECT_EQ(saved(owner, renameT1("Window")), "No internet connection. Check your network and try again.");
  owner.online = true;
  owner.runner = &unreachable;
  // Here the device is online but the transaction got no answer, hence a different message from
  // the offline one.
  EXPECT_EQ(saved(owner, renameT1("Window")), "Couldn't confirm the save. Check your network and try again.");
  EXPECT_EQ(storedTable("t1")->name, "One");
  EXPECT_FALSE(stored(markerPath()));
}

TEST_F(FloorPlanSaveTest, RefusalsOfTheServerCheck) {
  Till& owner = ownerTill();
  // Taken once, before the cases alter the store, so the changes drafted from it know nothing of
  // what happens elsewhere.
  const FloorPlan plan = live();
  const FloorPlanDraft none;
  open_->insert("t2");
  struct Case {
    std::string what;
    FloorPlanChanges changes;
    // Run just before the save; left empty when the case needs no change from outside.
    std::function<void()> elsewhere;
    std::string expected;
  };
  // The cases share one store and run in this order, so earlier writes stay: t9, r9 and t8 are
  // still there when r2 is removed at the end. The changes are drafted while the list is built,
  // before the first case runs. WINDOW against Window shows that names clash whatever their case.
  const std::vector<Case> cases = {
      {"deleting a table that got an open visit", none.deleteTable(plan, "t2").changes(), {},
       "Settle or close this table before deleting it."},
      {"a created table's id made meanwhile",
       std::get<DraftAccepted>(none.addTable(plan, "t9", "Nine", "r2", 2, TableShape::round)).draft.changes(),
       [this] { writeTable("t9", "Nine elsewhere", "r2", 10, 10); }, kChanged},
      {"a created room's id made meanwhile", std::get<DraftAccepted>(none.addRoom(plan, "Bar", "r9")).draft.changes(),
       [this] { writeRoom("r9", "Cellar"); }, kChanged},
      {"a name taken meanwhile", renameT1("Window"), [this] { writeTable("t8", "WINDOW", "r2", 15, 15); },
       "There's already a table called Window."},
      {"a table moved into a room deleted meanwhile",
       std::get<DraftAccepted>(none.placeAt(plan, "t1", 0, "r2", 0)).draft.changes(),
       [this] { backend_->documents()->adminCommit({cloud::WriteOperation{cloud::WriteOperation::Kind::remove,
                                                                           cloud::ResourcePath::parse(roomPath("r2")), {}}}); },
       kChanged},
  };
  for (const Case& each : cases) {
    if (each.elsewhere) each.elsewhere();
    // Read after the outside change and compared after the save, so a refused save that still
    // wrote the marker would show up.
    const auto marker = stored(markerPath());
    EXPECT_EQ(saved(owner, each.changes), each.expected) << each.what;
    EXPECT_EQ(stored(markerPath()), marker) << each.what;
  }
  EXPECT_EQ(storedTable("t1")->name, "One");
  EXPECT_TRUE(stored(tablePath("t2")));
}

TEST_F(FloorPlanSaveTest, OnlyMembersWithTheSwitchSave) {
  // Refused by the member check, before anything is read.
  Till& without = till(ownerApp(), memberWithTables(false, false));
  // The wording is taken from the check itself, so this test doesn't repeat it.
  std::string expected;
  try {
    requireSwitch(memberWithTables(false, false), "tablesWrite");
  } catch (const FriendlyMessageException& e) {
    expected = e.what();
  }
  // If the check had not thrown, there would be no message to compare with, so the test stops
  // here.
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(saved(without, renameT1("Window")), expected);
  // A member who is not known yet gets a message of its own and is not treated as lacking the
  // switch.
  Till& loading = till(ownerApp(), MemberValue::loading());
  EXPECT_EQ(saved(loading, renameT1("Window")), "Still loading. Try again.");

  // Staff whose stored record lacks the switch: with the device's check bypassed, the server
  // refuses; with the switch on their record, they save.
  std::string staff;
  auto staffApp = device("staff@example.com", true, &staff);
  const auto record = [&](bool tablesWrite) {
    write("businesses/" + owner_ + "/members/" + staff,
          ValueMap{{"status", "active"}, {"permissions", ValueMap{{"tablesWrite", tablesWrite}}}});
  };
  record(false);
  // The till is told that the switch is on while the stored record says off, so the save gets past
  // the device and the server decides.
  Till& bypassed = till(staffApp, memberWithTables(false, true));
  // Run without saved(), because the error's code is wanted and saved() keeps just the text.
  try {
    testing::runTask(bypassed.save(renameT1("Window")));
    ADD_FAILURE() << "saved without the switch";
  } catch (const CloudException& e) {
    EXPECT_EQ(e.code(), "permission-denied");
  }
  EXPECT_EQ(storedTable("t1")->name, "One");
  EXPECT_FALSE(stored(markerPath()));

  record(true);
  // The till is the same as before; the stored record alone has changed.
  EXPECT_EQ(saved(bypassed, renameT1("Window")), "saved");
  EXPECT_EQ(storedTable("t1")->name, "Window");
}

}  // namespace
}  // namespace quorvel

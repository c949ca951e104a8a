// Saving Edit Layout's draft, and checking changes against the server's plan. Each figure is
// printed beside its baseline, measured in the same run with rounds interleaved:
// - a save changing 400 tables and 20 rooms (the whole road: member check, marker and plan read
//   again from the server, the changes checked, 421 documents written in one transaction) on the
//   file-backed embedded store, against one transaction on the same store putting the same 421
//   documents with no reads or checks. Target: at most 2x.
// - applyFloorPlanChanges over a plan of 400 tables with 400 changed tables, against 40 changed
//   tables: name keys are made once, not per pair. Target: at most 15x.
// - the same check of 400 changed tables against a bare one over the same records: stored tables
//   by id, each change compared with what the editor saw, the plan rebuilt, names counted by a
//   lower-case key, and each changed table's box tried against the other tables of its room.
//   Target: at most 4x (ours also keeps each room's plan for the fit rules).
#include "interleaved.h"

#include "core/data/business/business_scope.h"
#include "core/data/firebase/cloud_app_provider.h"
#include "core/data/firebase/cloud_backend.h"
#include "core/data/firebase/online_writer_provider.h"
#include "core/data/firestore/document_store.h"
#include "core/data/firestore/firestore_business_paths.h"
#include "core/data/firestore/online_writer.h"
#include "core/providers/providers.h"
#include "features/tables/models/floor_plan_check.h"
#include "features/tables/models/floor_plan_draft.h"
#include "features/tables/providers/floor_providers.h"
#include "features/tables/providers/table_member_provider.h"

#include <QCoreApplication>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

using namespace quorvel;

constexpr int kRooms = 20;
constexpr int kTablesPerRoom = 20;

// The plan in one of two versions that differ in every table's name and every room's position.
FloorPlan planVersion(int version) {
  FloorPlan plan;
  for (int r = 0; r < kRooms; ++r) {
    const std::string roomId = "room_" + std::to_string(r);
    plan.rooms.push_back(RoomModel{roomId, "Room " + std::to_string(r), 30, 30, version == 0 ? r : kRooms - 1 - r});
    for (int t = 0; t < kTablesPerRoom; ++t) {
      TableModel table;
      table.id = roomId + "_t" + std::to_string(t);
      table.name = (version == 0 ? "Table " : "Seat ") + std::to_string(r * kTablesPerRoom + t + 1);
      table.seats = 2 + t % 5;
      table.shape = t % 2 ? TableShape::round : TableShape::square;
      table.placement = TablePlacement{roomId, (t % 5) * 6, (t / 5) * 6, 0};
      plan.tables.push_back(table);
    }
  }
  return plan;
}

// Every table and room of `from` changed to its counterpart in `to`; `tableLimit` changes fewer.
FloorPlanChanges changesBetween(const FloorPlan& from, const FloorPlan& to, std::size_t tableLimit = SIZE_MAX,
                                bool rooms = true) {
  FloorPlanChanges changes;
  for (std::size_t i = 0; i < from.tables.size() && i < tableLimit; ++i)
    changes.tables.push_back({from.tables[i], to.tables[i]});
  if (rooms)
    for (std::size_t i = 0; i < from.rooms.size(); ++i) changes.rooms.push_back({from.rooms[i], to.rooms[i]});
  return changes;
}

void runToEnd(QCoro::Task<void> task) {
  std::exception_ptr error;
  auto catching = [](QCoro::Task<void> inner, std::exception_ptr* out) -> QCoro::Task<void> {
    try {
      co_await std::move(inner);
    } catch (...) {
      *out = std::current_exception();
    }
  };
  QCoro::waitFor(catching(std::move(task), &error));
  if (error) std::rethrow_exception(error);
}

// The check written bare; throws where the save is refused.
std::size_t bareApply(const FloorPlan& server, const FloorPlanChanges& changes) {
  std::unordered_map<std::string_view, const TableModel*> stored;
  for (const TableModel& table : server.tables) stored.emplace(table.id, &table);
  std::unordered_map<std::string_view, const TableModel*> changed;
  for (const TableChange& change : changes.tables) {
    const auto found = stored.find(change.before->id);
    if (found == stored.end() || !found->second->storesSameAs(*change.before)) throw std::runtime_error("changed");
    changed.emplace(change.before->id, &*change.after);
  }
  std::vector<TableModel> tables;
  tables.reserve(server.tables.size());
  for (const TableModel& table : server.tables) {
    const auto found = changed.find(table.id);
    tables.push_back(found == changed.end() ? table : *found->second);
  }
  std::unordered_map<std::string, int> names;
  std::unordered_map<std::string_view, std::vector<const TableModel*>> byRoom;
  for (const TableModel& table : tables) {
    ++names[QString::fromStdString(table.name).trimmed().toLower().toStdString()];
    if (table.placement) byRoom[table.placement->roomId].push_back(&table);
  }
  const auto size = [](const TableModel& table) { return table.shape == TableShape::long_ ? 6 : 4; };
  for (const TableChange& change : changes.tables) {
    const TableModel& after = *change.after;
    if (names[QString::fromStdString(after.name).trimmed().toLower().toStdString()] > 1)
      throw std::runtime_error("name");
    if (!after.placement) continue;
    const TablePlacement& at = *after.placement;
    for (const TableModel* other : byRoom[at.roomId]) {
      if (other->id == after.id) continue;
      const TablePlacement& there = *other->placement;
      if (at.column < there.column + size(*other) && there.column < at.column + size(after) && at.row < there.row + 4 &&
          there.row < at.row + 4)
        throw std::runtime_error("overlap");
    }
  }
  return tables.size();
}

QCoro::Task<std::optional<std::string>> noRefusal(TableModel) { co_return std::nullopt; }

// Puts the documents of the plan and a marker, reading nothing.
QCoro::Task<void> putAll(std::shared_ptr<const std::vector<std::pair<cloud::DocumentReference, cloud::ValueMap>>> docs,
                         SetUpWrite& write) {
  for (const auto& [document, data] : *docs) write.put(document, data);
  co_return;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  QTemporaryDir folder;
  const auto backend = cloud::CloudBackend::openFile(folder.filePath("cloud.sqlite"));
  const auto app = backend->connectDevice();
  const std::string owner = [&] {
    std::string uid;
    runToEnd([](std::shared_ptr<cloud::CloudApp> app, std::string* out) -> QCoro::Task<void> {
      *out = (co_await app->auth()->createUserWithEmailAndPassword("owner@example.com", "correct horse battery")).uid;
    }(app, &uid));
    return uid;
  }();
  const FloorPlan versions[2] = {planVersion(0), planVersion(1)};
  const auto client = app->firestore();
  const cloud::FirestoreBusinessPaths paths(client);
  {
    cloud::WriteList writes{{cloud::WriteOperation::Kind::set, cloud::ResourcePath::parse("businesses/" + owner),
                             cloud::ValueMap{{"name", "Bistro"}}}};
    for (const TableModel& table : versions[0].tables)
      writes.push_back({cloud::WriteOperation::Kind::set,
                        cloud::ResourcePath::parse("businesses/" + owner + "/tables/" + table.id), table.toMap()});
    for (const RoomModel& room : versions[0].rooms)
      writes.push_back({cloud::WriteOperation::Kind::set,
                        cloud::ResourcePath::parse("businesses/" + owner + "/rooms/" + room.id), room.toMap()});
    backend->documents()->adminCommit(writes);
  }

  MemberModel member;
  member.uid = owner;
  member.isOwner = true;
  member.status = "active";
  member.permissions.set("tablesWrite", true);
  auto writer = OnlineWriter::create([] { return Stream<ConnectionStatus>::value(ConnectionStatus::online); },
                                     OnlineWriter::transactionsOf(client), OnlineWriter::serverChecksOf());
  ProviderContainer container({
      cloudAppProvider.overrideWithValue(app),
      currentBusinessIdProvider.overrideWithValue(owner),
      onlineWriterProvider.overrideWithValue(writer),
      tableMemberProvider.overrideWith([member](Ref&) { return MemberValue::data(member); }),
      tableDeleteRuleProvider.overrideWithValue(TableDeleteRule(&noRefusal)),
  });
  auto watching = container.listen(tableProvider, [](const auto&) {});
  const auto tables = container.read(tableProvider.notifier());

  // The stored plan is version `current`; each save turns it into the other version, and the
  // baseline puts the documents of the version in store, so both sides always write 421 real
  // documents over the same store.
  int current = 0;
  const FloorPlanChanges toVersion[2] = {changesBetween(versions[1], versions[0]),
                                         changesBetween(versions[0], versions[1])};
  std::shared_ptr<const std::vector<std::pair<cloud::DocumentReference, cloud::ValueMap>>> puts[2];
  for (int v = 0; v < 2; ++v) {
    auto docs = std::make_shared<std::vector<std::pair<cloud::DocumentReference, cloud::ValueMap>>>();
    docs->emplace_back(paths.settings(owner).doc("tableConfig"),
                       cloud::ValueMap{{"updatedAt", cloud::FieldValue::serverTimestamp()}, {"saveToken", "x"}});
    for (const RoomModel& room : versions[v].rooms) docs->emplace_back(paths.rooms(owner).doc(room.id), room.toMap());
    for (const TableModel& table : versions[v].tables)
      docs->emplace_back(paths.tables(owner).doc(table.id), table.toMap());
    puts[v] = docs;
  }
  const auto transactions = OnlineWriter::transactionsOf(client);
  bench::interleave(
      "Saving a draft of 400 tables and 20 rooms, file-backed store",
      {"one transaction putting 421 documents",
       [&] {
         const auto docs = puts[current];
         runToEnd(transactions([docs](SetUpWrite& write) { return putAll(docs, write); }));
       },
       {}},
      {"saveFloorPlan (reads, checks, 421 writes)",
       [&] {
         runToEnd(tables->saveFloorPlan(toVersion[1 - current]));
         current = 1 - current;
       },
       {}},
      11, 2, 2);

  const FloorPlanChanges many = changesBetween(versions[0], versions[1], 400, false);
  const FloorPlanChanges few = changesBetween(versions[0], versions[1], 40, false);
  bench::interleave("Checking changed tables against a plan of 400 tables",
                    {"40 changed tables", [&] { benchmark::DoNotOptimize(applyFloorPlanChanges(versions[0], few)); }, {}},
                    {"400 changed tables", [&] { benchmark::DoNotOptimize(applyFloorPlanChanges(versions[0], many)); }, {}},
                    21, 5, 15);
  bench::interleave(
      "Checking 400 changed tables against a plan of 400 tables",
      {"the same check written bare", [&] { benchmark::DoNotOptimize(bareApply(versions[0], many)); }, {}},
      {"applyFloorPlanChanges", [&] { benchmark::DoNotOptimize(applyFloorPlanChanges(versions[0], many)); }, {}}, 21, 5,
      4);
  watching.close();
  container.dispose();
  return bench::exitCode();
}

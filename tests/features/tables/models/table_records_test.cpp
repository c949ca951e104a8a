/*
 * Checks how table and room records are read from stored maps and written back. Some faults make
 * the whole record unreadable and throw; an unreadable shape or placement is skipped instead, and
 * a report is sent while the table loads as not placed. A fixture installs a sink that collects
 * the report contexts, so tests can check what was reported as well as what was read. The last
 * test covers the text normalization that names are compared by.
 */
#include "support/reporting_sink.h"
#include "features/tables/models/room_model.h"
#include "features/tables/models/table_model.h"
#include "features/tables/models/table_names.h"

#include "core/data/firestore/value.h"
#include "core/reporting/crash_sink.h"
#include "core/reporting/error_reporter.h"
#include "core/errors/error_types.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace quorvel {
namespace {

using cloud::Value;
using cloud::ValueMap;

// Keeps the context text of each report and drops the exception and the other arguments. Both ways
// in, submit and upload, write to the same list, so a test sees a report whichever one the
// reporter uses.
class ReportContexts final : public CrashSink {
 public:
  std::vector<std::string> contexts;
  void submit(std::exception_ptr, QString, QString context, bool) override { contexts.push_back(context.toStdString()); }
  QCoro::Task<void> upload(std::exception_ptr, QString, QString context, bool) override {
    contexts.push_back(context.toStdString());
    co_return;
  }
};

struct TableRecordsTest : ::testing::Test {
  std::shared_ptr<ReportContexts> reports = std::make_shared<ReportContexts>();
  // A fresh sink goes in before each test and is taken out afterwards, so reports from one test do
  // not reach the list of another.
  void SetUp() override { quorvel::testing::reportToSink(reports); }
  void TearDown() override { quorvel::testing::reportToSink(nullptr); }
};

ValueMap placementMap() { return ValueMap{{"roomId", "r1"}, {"column", 2}, {"row", 3}, {"rotation", 90}}; }

// The smallest map that reads without an error. Each call builds a new one, so cases can change a
// field without affecting others.
ValueMap tableMap() { return ValueMap{{"id", "t1"}, {"name", "Table 1"}, {"seats", 4}}; }

// Turns a thrown exception into its message, so cases compare plain text. A read that succeeds
// gives "no error", which fails the comparison instead of passing unnoticed.
std::string errorOf(const std::function<void()>& read) {
  try {
    read();
  } catch (const std::exception& error) {
    return error.what();
  }
  return "no error";
}

TEST_F(TableRecordsTest, MinimalTableReadsNotPlaced) {
  const TableModel table = TableModel::fromMap(tableMap());
  EXPECT_EQ(table.id, "t1");
  EXPECT_EQ(table.name, "Table 1");
  EXPECT_EQ(table.seats, 4);
  EXPECT_FALSE(table.shape);
  EXPECT_FALSE(table.placement);
  EXPECT_FALSE(table.placementUnreadable);
  EXPECT_EQ(table.status, TableStatus::available);
  // Without a shape there is nothing to draw, so the geometry is a null pointer.
  EXPECT_EQ(table.geometry(), nullptr);
  EXPECT_TRUE(reports->contexts.empty());
}

TEST_F(TableRecordsTest, HardErrorsMakeTheDocumentUnreadable) {
  const std::string seatsReason = "unreadable field \"seats\": not a whole number from 1 to 20";
  struct Case {
    std::string what;
    ValueMap map;
    std::string error;
  };
  // Seats must be stored as an integer: 4.0 and "4" are refused, with the same message as 0, 21 or
  // a missing field. A location key is refused by its mere presence, even when its value is null.
  const std::vector<Case> cases = {
      {"seats 0", tableMap().with("seats", 0), seatsReason},
      {"seats 21", tableMap().with("seats", 21), seatsReason},
      {"seats 4.0", tableMap().with("seats", 4.0), seatsReason},
      {"seats as text", tableMap().with("seats", "4"), seatsReason},
      {"no seats", ValueMap{{"id", "t1"}, {"name", "A"}}, seatsReason},
      {"blank id", tableMap().with("id", "  "), "missing required field \"id\""},
      {"blank name", tableMap().with("name", " "), "missing required field \"name\""},
      {"location", tableMap().with("shape", "round").with("location", nullptr),
       "a table stored with a location: the shape before its room was part of its placement"},
  };
  for (const Case& each : cases)
    EXPECT_EQ(errorOf([&] { TableModel::fromMap(each.map); }), each.error) << each.what;
}

TEST_F(TableRecordsTest, UnreadableShapeOrPlacementLeavesTheTableNotPlaced) {
  struct Case {
    std::string what;
    ValueMap map;
    bool hasShape;
    bool unreadable;
    std::vector<std::string> reports;
  };
  const std::string shapeReport = "table sync: table t1: skipped unreadable field shape";
  const std::string placementReport = "table sync: table t1: skipped unreadable field placement";
  // The unreadable flag is set when a stored placement could not be used, whatever the cause. A
  // bad shape with a good placement sets it but reports just the shape; a bad shape alone leaves
  // it false. A bad placement does not cost the table its valid shape.
  const std::vector<Case> cases = {
      {"Round with a placement", tableMap().with("shape", "Round").with("placement", placementMap()), false, true,
       {shapeReport}},
      {"Round alone", tableMap().with("shape", "Round"), false, false, {shapeReport}},
      {"null shape", tableMap().with("shape", nullptr), false, false, {shapeReport}},
      {"placement without shape", tableMap().with("placement", placementMap()), false, true, {placementReport}},
      {"fifth key", tableMap().with("shape", "square").with("placement", placementMap().with("x", 1)), true, true,
       {placementReport}},
      {"column 100", tableMap().with("shape", "square").with("placement", placementMap().with("column", 100)), true,
       true, {placementReport}},
      {"rotation 45", tableMap().with("shape", "square").with("placement", placementMap().with("rotation", 45)), true,
       true, {placementReport}},
      {"blank room", tableMap().with("shape", "long").with("placement", placementMap().with("roomId", "   ")), true,
       true, {placementReport}},
  };
  for (const Case& each : cases) {
    // The sink is shared by all cases of this test, so reports of the previous case must go first.
    reports->contexts.clear();
    const TableModel table = TableModel::fromMap(each.map);
    EXPECT_EQ(table.shape.has_value(), each.hasShape) << each.what;
    EXPECT_FALSE(table.placement) << each.what;
    EXPECT_EQ(table.placementUnreadable, each.unreadable) << each.what;
    EXPECT_EQ(reports->contexts, each.reports) << each.what;
  }
}

TEST_F(TableRecordsTest, PlacementErrorsInTheirOrder) {
  struct Case {
    Value stored;
    std::string error;
  };
  // Several cases carry two faults, and the expected message shows which check runs first: room
  // id, then rotation, then unknown keys, then column, then row. For example, column 200 with an
  // extra key is reported as unknown keys, not as a bad column.
  const std::vector<Case> cases = {
      {Value("r1"), "placement is not a map: \"r1\""},
      {placementMap().with("roomId", 5).with("rotation", 45), "placement roomId is not a room id: 5"},
      {placementMap().with("rotation", 90.0).with("x", 1), "placement rotation is not a step: 90.0"},
      {placementMap().with("column", 200).with("x", 1), "placement holds unknown keys"},
      {placementMap().with("column", -1).with("row", 100), "placement column is not a cell of the grid: -1"},
      {placementMap().with("row", 100), "placement row is not a cell of the grid: 100"},
  };
  for (const Case& each : cases) {
    const std::string error = errorOf([&] { TablePlacement::fromStored(each.stored); });
    // Compares just the start of the message, since the text may go on after the expected part.
    EXPECT_EQ(error.substr(0, each.error.size()), each.error) << error;
  }
  const TablePlacement read = TablePlacement::fromStored(placementMap().with("roomId", " r1 "));
  EXPECT_EQ(read, (TablePlacement{" r1 ", 2, 3, 90}));  // a valid id is kept untrimmed
  EXPECT_EQ(read.debugText(), "TablePlacement( r1 : 2, 3, 90\u00B0)");
}

TEST_F(TableRecordsTest, StoredMapRoundTripsAndDropsLiveFields) {
  const TableModel table = TableModel::fromMap(tableMap().with("shape", "long").with("placement", placementMap()));
  ASSERT_TRUE(table.placement);
  EXPECT_EQ(table.toMap(), tableMap().with("shape", "long").with("placement", placementMap()));
  EXPECT_NE(table.geometry(), nullptr);
  // The status belongs to the live table and is not stored, so an occupied copy writes the same
  // map and counts as the same record. Losing the placement is a stored change.
  const TableModel occupied = table.copyWith(std::nullopt, std::nullopt, TableStatus::occupied);
  EXPECT_TRUE(occupied.storesSameAs(table));
  EXPECT_EQ(occupied.toMap(), table.toMap());
  EXPECT_FALSE(table.withLayout(table.shape, std::nullopt).storesSameAs(table));

  const TableModel unreadable = TableModel::fromMap(tableMap().with("placement", placementMap()));
  ASSERT_TRUE(unreadable.placementUnreadable);
  // The flag outlives an edit that gives a shape but no placement, and is cleared once a new
  // placement is given. The map written meanwhile leaves out the placement that could not be read.
  EXPECT_TRUE(unreadable.withLayout(TableShape::round, std::nullopt).placementUnreadable);
  EXPECT_FALSE(unreadable.withLayout(TableShape::round, TablePlacement{"r1", 0, 0, 0}).placementUnreadable);
  EXPECT_EQ(unreadable.toMap(), tableMap());
}

TEST_F(TableRecordsTest, TakeoutIsAConstantTable) {
  const TableModel takeout = TableModel::takeout();
  EXPECT_TRUE(takeout.isTakeout());
  EXPECT_EQ(takeout.name, "Takeout");
  // Zero seats lies outside the 1 to 20 that fromMap accepts, so this table is built in code and
  // could not be read from a stored map.
  EXPECT_EQ(takeout.seats, 0);
  EXPECT_FALSE(takeout.shape);
  EXPECT_FALSE(takeout.placement);
  EXPECT_EQ(takeout.status, TableStatus::available);
}

TEST_F(TableRecordsTest, RoomRules) {
  const ValueMap room{{"id", "r1"}, {"name", "Patio"}, {"columns", 12}, {"rows", 100}};
  const RoomModel read = RoomModel::fromMap(room);
  // A missing position is allowed and reads as empty. A position stored as null is refused, as one
  // of the cases below shows.
  EXPECT_EQ(read, (RoomModel{"r1", "Patio", 12, 100, std::nullopt}));
  EXPECT_EQ(RoomModel::fromMap(room.with("position", 999)).position, 999);
  EXPECT_EQ(RoomModel::fromMap(room.with("position", 3)).toMap(), room.with("position", 3));
  EXPECT_EQ(RoomModel::fromMap(room.with("position", 3)).debugText(), "RoomModel(r1, Patio, 12 x 100, #3)");

  struct Case {
    ValueMap map;
    std::string error;
  };
  // Columns and rows run from 12 to 100 and positions from 0 to 999, with both ends included. As
  // with seats, 20.0 is refused because it is not stored as an integer.
  const std::vector<Case> cases = {
      {room.with("columns", 11), "unreadable field \"columns\": not a whole number from 12 to 100"},
      {room.with("columns", 101), "unreadable field \"columns\": not a whole number from 12 to 100"},
      {room.with("rows", 20.0), "unreadable field \"rows\": not a whole number from 12 to 100"},
      {room.with("position", nullptr), "unreadable field \"position\": not a whole number from 0 to 999"},
      {room.with("position", 1000), "unreadable field \"position\": not a whole number from 0 to 999"},
      {room.with("name", ""), "missing required field \"name\""},
  };
  for (const Case& each : cases) EXPECT_EQ(errorOf([&] { RoomModel::fromMap(each.map); }), each.error);

  // Arguments left out keep their value, so changing the columns to 20 does not lose position 4.
  EXPECT_EQ(read.copyWith(std::nullopt, std::nullopt, 4).copyWith(20).position, 4);
}

TEST(NormalizeTableValue, DropsEveryWhiteSpaceAndCase) {
  // White space goes from the middle of the text too, not just the ends, so "Ta\tble" and "table"
  // give the same key.
  EXPECT_EQ(normalizeTableValue("  Ta\tble \n 1 "), normalizeTableValue("table1"));
  EXPECT_EQ(normalizeTableValue("Ta\u00A0ble\u3000ONE"), "tableone");  // Unicode white space too
  EXPECT_EQ(normalizeTableValue(" \t "), "");
  // Lower-casing covers letters beyond ASCII.
  EXPECT_EQ(normalizeTableValue("\u00C9T\u00C9"), "\u00E9t\u00E9");
}

}  // namespace
}  // namespace quorvel

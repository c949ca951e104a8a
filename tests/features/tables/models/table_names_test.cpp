/*
 * Checks the rules for table and room names: when a name is refused, which name is proposed next,
 * how rooms are sorted and which rooms count as duplicates. Names are compared by a key without
 * case or white space, so "Table 1" and "table1" clash, while results keep a readable spelling.
 */
#include "features/tables/models/table_names.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

std::vector<TableModel> named(const std::vector<std::string>& names) {
  std::vector<TableModel> tables;
  for (const std::string& name : names) {
    TableModel table;
    // The size is read before the push, so ids count from id_0 in list order.
    table.id = "id_" + std::to_string(tables.size());
    table.name = name;
    tables.push_back(table);
  }
  return tables;
}

RoomModel room(std::string id, std::string name, std::optional<int> position = std::nullopt) {
  return RoomModel{std::move(id), std::move(name), 12, 12, position};
}

TEST(TableNames, Refusals) {
  const auto tables = named({"table1", "Bar"});
  // The last two arguments are the id and the current name of the table being edited. They let a
  // table keep its own key, but id_0 renamed to BAR still clashes with id_1.
  EXPECT_EQ(tableNameRefusal(tables, "Table 1"), "There's already a table called Table 1.");
  EXPECT_EQ(tableNameRefusal(tables, "  Table 1 "), "There's already a table called Table 1.");
  EXPECT_EQ(tableNameRefusal(tables, "Table 1", "id_0", "table1"), std::nullopt);  // its own name
  EXPECT_EQ(tableNameRefusal(tables, "Table 1", "id_0"), std::nullopt);            // the clash is itself
  EXPECT_EQ(tableNameRefusal(tables, "  \t"), "Table name is required.");
  EXPECT_EQ(tableNameRefusal(tables, "BAR", "id_0", "table1"), "There's already a table called BAR.");
  EXPECT_EQ(tableNameRefusal(named({"Bar", "bar"}), "Bar", "id_1", "bar"), std::nullopt);  // keeps a shared key
  EXPECT_EQ(tableNameRefusal(tables, "Patio"), std::nullopt);
}

TEST(TableNames, NextTableName) {
  struct Case {
    std::vector<std::string> names;
    std::string next;
  };
  // Numbers are compared as numbers, so 10 follows 9, and gaps are not filled: 1, 2 and 3 lead to
  // 4. Leading zeros keep their width, as in 009 to 010. The ten-digit number is passed over, so
  // counting starts at Table 1.
  const std::vector<Case> cases = {
      {{}, "Table 1"},
      {{"Bar", "Window"}, "Table 1"},
      {{"Table 1", "Table 2", "Patio 1"}, "Table 3"},
      {{"A01", "A02"}, "A03"},
      {{"T2", "T01"}, "T3"},
      {{"T01", "T2"}, "T3"},
      {{"Bar 9", "Bar 10"}, "Bar 11"},
      {{"Bar 5", "Bar 6", "bar7"}, "Bar 8"},
      {{"Patio 1", "Patio 2", "Table 5", "Table 9"}, "Table 10"},
      {{"A 10", "A 11", "A 1 2"}, "A 13"},
      {{"12"}, "13"},
      {{"Table 1234567890"}, "Table 1"},
      {{"Table 1", "Table 3", "table 2"}, "Table 4"},
      {{"Table 1", "Table 2\u0663"}, "Table 2"},  // only ASCII digits number a name
      {{"Table 009"}, "Table 010"},
  };
  for (const Case& each : cases) EXPECT_EQ(nextTableName(named(each.names)), each.next) << each.names.size();
}

TEST(TableNames, RoomOrder) {
  const auto ids = [](const std::vector<RoomModel>& rooms) {
    std::vector<std::string> out;
    for (const RoomModel& room : rooms) out.push_back(room.id);
    return out;
  };
  // Numbered rooms come first by position, then the others by their key, so Bar precedes terrace.
  EXPECT_EQ(ids(sortRooms({room("two", "A", 2), room("zero", "Z", 0), room("n1", "terrace"), room("n2", "Bar")})),
            (std::vector<std::string>{"zero", "two", "n2", "n1"}));
  // Equal keys: the name as written, by UTF-16 code units (U+FF21 sorts after U+1F600 in UTF-16).
  EXPECT_EQ(ids(sortRooms({room("b", "Terrace"), room("a", "terrace"), room("c", "Te rrace")})),
            (std::vector<std::string>{"c", "b", "a"}));
  // U+1F600 is stored as surrogates starting with D83D, which is below FF21. Comparing UTF-8 bytes
  // would give the opposite order.
  EXPECT_TRUE(codeUnitLess("\U0001F600", "\uFF21"));
  EXPECT_FALSE(codeUnitLess("\uFF21", "\U0001F600"));
}

TEST(TableNames, DuplicateRoomsAndRoomNames) {
  const std::vector<RoomModel> rooms = {room("r1", "terrace"), room("r2", "Terrace"), room("r3", "Bar")};
  const auto records = roomRecords(rooms);
  ASSERT_EQ(records.size(), 2u);
  // Both terraces share one key. The kept one is r2, though it is listed second; its capital T
  // sorts before t.
  EXPECT_EQ(records.at("terrace").id, "r2");
  const auto duplicates = duplicateRooms(rooms);
  ASSERT_EQ(duplicates.size(), 1u);
  EXPECT_EQ(duplicates[0].duplicate.id, "r1");
  EXPECT_EQ(duplicates[0].kept.id, "r2");

  TableModel table;
  EXPECT_EQ(roomNameOf(rooms, table), "");
  table.placement = TablePlacement{"r3", 0, 0, 0};
  EXPECT_EQ(roomNameOf({room("r3", "  Bar ")}, table), "Bar");
  table.placement->roomId = "gone";
  EXPECT_EQ(roomNameOf(rooms, table), "");

  const FloorPlan plan{{}, rooms};
  EXPECT_TRUE(roomNameTaken(plan, " B AR"));
  // Passing the room's own id lets it keep its name.
  EXPECT_FALSE(roomNameTaken(plan, "bar", "r3"));
  EXPECT_FALSE(roomNameTaken(plan, "Patio"));
}

}  // namespace
}  // namespace quorvel

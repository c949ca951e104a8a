// Roles: the stored record, the built-in two, the name rule and the merged list.
#include "core/errors/error_types.h"
#include "features/auth/models/role_model.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using cloud::Value;
using cloud::ValueMap;

// Checks how a role is read from a stored map, completed to all five switches, written back,
// merged with the built-in manager and staff roles, and named. onlyMenu() and stored() make roles
// that pass the strict fromMap, while other tests build a RoleModel directly to hold values that
// fromMap would refuse or trim. namesOf() reduces a list to id and name pairs, so one comparison
// covers content and order. The merged list is also what the name rule searches, so built-in names
// count as taken.
ValueMap onlyMenu() {
  return ValueMap{{"menuWrite", true},
                  {"tablesWrite", false},
                  {"printersWrite", false},
                  {"closingTasksWrite", false},
                  {"settingsWrite", false}};
}

RoleModel stored(const std::string& id, const std::string& name, double limit = 20) {
  return RoleModel::fromMap(ValueMap{{"name", name}, {"permissions", onlyMenu()}, {"maxDiscountPercent", limit}}, id);
}

std::vector<std::string> namesOf(const std::vector<RoleModel>& roles) {
  std::vector<std::string> names;
  for (const RoleModel& role : roles) names.push_back(role.roleId + ":" + role.name);
  return names;
}

TEST(RoleModel, StoredRolesReadStrictly) {
  // The limit 0 here and 100 below are the two ends of the accepted range.
  const RoleModel role = stored("r1", "  Bar  ", 0);
  EXPECT_EQ(role.name, "Bar");
  EXPECT_EQ(role.enabledCount(), 1);
  EXPECT_EQ(stored("r2", "Host", 100).maxDiscountPercent, 100.0);

  // onlyMenu() already holds the five known switches, so in the first row nothing is missing and
  // the added one alone is refused.
  const struct {
    const char* name;
    ValueMap data;
    std::string message;
  } refused[] = {
      {"sixth switch", ValueMap{{"name", "Bar"}, {"permissions", onlyMenu().with("voids", true)}, {"maxDiscountPercent", 5}},
       "unreadable field \"permissions\": unknown switches: voids"},
      {"limit 100.5", ValueMap{{"name", "Bar"}, {"permissions", onlyMenu()}, {"maxDiscountPercent", 100.5}},
       "unreadable field \"maxDiscountPercent\": not a discount limit from 0 to 100: 100.5"},
      {"blank name", ValueMap{{"name", " "}, {"permissions", onlyMenu()}, {"maxDiscountPercent", 5}},
       "missing required field \"name\""},
  };
  for (const auto& c : refused) {
    try {
      RoleModel::fromMap(c.data, "r1");
      // Reaching this line means that fromMap accepted a bad record. ADD_FAILURE records that
      // without ending the test, so the remaining rows still run.
      ADD_FAILURE() << c.name;
    } catch (const MissingFieldException& error) {
      EXPECT_EQ(std::string(error.what()), c.message) << c.name;
    }
  }
}

TEST(RoleModel, FullPermissionsAndTheStoredMap) {
  // Built without fromMap, so it can lack three switches and hold a number where a yes/no belongs.
  // fullPermissions() fills in all five, and the 1 under tablesWrite becomes false, not true,
  // which leaves one switch enabled.
  RoleModel partial{"r1", " Bar ", ValueMap{{"menuWrite", true}, {"tablesWrite", 1}}, 15};
  const ValueMap full = partial.fullPermissions();
  EXPECT_EQ(full, (ValueMap{{"menuWrite", true},
                            {"tablesWrite", false},
                            {"printersWrite", false},
                            {"closingTasksWrite", false},
                            {"settingsWrite", false}}));
  EXPECT_EQ(partial.enabledCount(), 1);
  const ValueMap map = partial.toMap();
  // The name is trimmed on the way out: " Bar " is held and "Bar" is written.
  EXPECT_EQ(map.at("name"), Value("Bar"));
  EXPECT_EQ(map.at("permissions"), Value(full));
  // The time is a transform, to be filled in when the write is applied, so the test checks its
  // kind and not a value.
  EXPECT_TRUE(map.at("updatedAt").isTransform());
  // Leaving the limit out of copyWith() keeps the 15 already held.
  EXPECT_EQ(partial.copyWith("Bar staff").maxDiscountPercent, 15.0);
  EXPECT_EQ(partial.copyWith("Bar staff", 30.0).maxDiscountPercent, 30.0);
}

TEST(RoleModel, MergedRolesStartWithTheBuiltInTwo) {
  const std::vector<RoleModel> none = mergeRoles({});
  EXPECT_EQ(namesOf(none), (std::vector<std::string>{"manager:Manager", "staff:Staff"}));
  EXPECT_EQ(none[0].enabledCount(), 4);
  EXPECT_EQ(none[0].maxDiscountPercent, 50.0);
  EXPECT_EQ(none[1].enabledCount(), 0);
  EXPECT_EQ(none[1].maxDiscountPercent, 5.0);

  // A stored role with a built-in id takes that role's place and adds no entry: two built-in and
  // three stored roles give four. The manager's enabled switches drop from four to the one that
  // was stored.
  const std::vector<RoleModel> merged = mergeRoles({stored("a1", "Bar"), stored("manager", "Boss", 35), stored("b2", "Host")});
  EXPECT_EQ(namesOf(merged),
            (std::vector<std::string>{"manager:Manager", "staff:Staff", "a1:Bar", "b2:Host"}));
  EXPECT_EQ(merged[0].maxDiscountPercent, 35.0);  // the stored switches and limit, the built-in name
  EXPECT_EQ(merged[0].enabledCount(), 1);
}

TEST(RoleModel, NameRule) {
  const std::vector<RoleModel> known = mergeRoles({RoleModel{"a1", "Bar  ", ValueMap{}, 0}});  // a name as held, untrimmed
  // Names are compared trimmed and without regard to capitals, so "bar" clashes with the held "Bar
  // ", and the message quotes the held name with its spaces. Spaces inside a name stay, so "Bar
  // staff" is free. "Owner" is refused although no role in the list has that name. The editing
  // field holds the id of the role being renamed, whose own name is then no clash.
  const struct {
    const char* proposed;
    std::optional<std::string> editing;
    std::optional<std::string> problem;
  } cases[] = {
      {"   ", std::nullopt, "Give the role a name."},
      {" OWNER ", std::nullopt, "\"Owner\" is reserved. Choose another name."},
      {" staff", std::nullopt, "There is already a role called \"Staff\"."},
      {"bar", std::nullopt, "There is already a role called \"Bar  \"."},
      {"BAR", "a1", std::nullopt},  // its own name, other capitals
      {"Bar  staff", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(roleNameProblem(c.proposed, known, c.editing), c.problem) << c.proposed;
}

}  // namespace
}  // namespace quorvel

// The role editor's decisions for a new, a custom and a built-in role, its checks, the switches
// and the role card's line.
#include "core/providers/providers.h"
#include "features/auth/providers/account_providers.h"
#include "features/settings/presentation/role_editor_model.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// Three of the five switches are on and the limit is a fraction, so the card has to read "3 of 5"
// and keep the ".5" of 12.5.
RoleModel leadRole() {
  cloud::ValueMap permissions{{"menuWrite", true}, {"tablesWrite", true}, {"printersWrite", true}};
  return RoleModel{"lead", "Shift lead", permissions, 12.5};
}

class RoleEditorTest : public ::testing::Test {
 protected:
  void SetUp() override { model_.useContainer(&container_); }

  // Feeds the custom roles from a one-item stream instead of a real source. The container is
  // declared before the model, so the model is destroyed first and never outlives what it was
  // pointed at.
  ProviderContainer container_{{customRolesProvider.overrideWith(
      [](Ref) { return Stream<std::vector<RoleModel>>::value(std::vector<RoleModel>{leadRole()}); })}};
  RoleEditorModel model_;
};

TEST(RoleCardTest, SaysHowManySwitchesAndTheLimit) {
  EXPECT_EQ(roleCardSummary(leadRole()), QStringLiteral("3 of 5 \u00B7 up to 12.5% off"));
  EXPECT_EQ(roleCardSummary(builtinRoles()[0]), QStringLiteral("4 of 5 \u00B7 up to 50% off"));
  EXPECT_EQ(roleCardSummary(builtinRoles()[1]), QStringLiteral("0 of 5 \u00B7 up to 5% off"));
}

TEST_F(RoleEditorTest, TheEditorFitsTheRoleItOpensWith) {
  const struct {
    const char* what;
    std::optional<RoleModel> role;
    const char* title;
    const char* submit;
    bool readOnly;
    bool canDelete;
    const char* name;
    const char* discount;
    int on;
  } rows[] = {
      {"new", std::nullopt, "New Role", "Create Role", false, false, "", "0", 0},
      {"custom", leadRole(), "Edit Role", "Save Changes", false, true, "Shift lead", "12.5", 3},
      {"built in", builtinRoles()[0], "Edit Role", "Save Changes", true, false, "Manager", "50", 4},
  };
  // One model serves every row, so each start() must replace all that the previous role left
  // behind: the built-in row runs straight after the custom one.
  for (const auto& row : rows) {
    model_.start(row.role);
    EXPECT_EQ(model_.title(), row.title) << row.what;
    EXPECT_EQ(model_.submitLabel(), row.submit) << row.what;
    EXPECT_EQ(model_.nameReadOnly(), row.readOnly) << row.what;
    EXPECT_EQ(model_.nameNote().isEmpty(), !row.readOnly) << row.what;
    EXPECT_EQ(model_.canDelete(), row.canDelete) << row.what;
    EXPECT_EQ(model_.name(), row.name) << row.what;
    EXPECT_EQ(model_.discountText(), row.discount) << row.what;
    int on = 0;
    // Adds one for each switch that is on; the next check needs all five rows listed, even for a
    // new role with none on.
    for (const RoleSwitchRow& entry : model_.switches()->rows()) on += entry.on;
    EXPECT_EQ(on, row.on) << row.what;
    EXPECT_EQ(model_.switches()->rows().size(), 5u) << row.what;
  }
  // The loop ended on the built-in Manager role, so this rename has to be ignored.
  model_.setName(QStringLiteral("Boss"));
  EXPECT_EQ(model_.name(), "Manager") << "a built-in name stays";
  model_.start(leadRole());
  EXPECT_EQ(model_.deleteMessage(), "Delete \"Shift lead\"?");
  // settingsWrite is missing from the lead role, so a toggle turns it on (row 4); menuWrite was
  // on, so it goes off (row 0). The unknown key must disturb neither.
  model_.toggle(QStringLiteral("settingsWrite"));
  model_.toggle(QStringLiteral("menuWrite"));
  model_.toggle(QStringLiteral("notASwitch"));
  EXPECT_TRUE(model_.switches()->rows()[4].on);
  EXPECT_FALSE(model_.switches()->rows()[0].on);
}

TEST_F(RoleEditorTest, TheNameAndDiscountAreCheckedAsTheyAreTyped) {
  // The name check needs the role list, which arrives through the event loop. Listening and then
  // pumping events gets it loaded before the model is asked about taken names.
  auto subscription = container_.listen(allRolesProvider, [](const auto&) {});
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  ASSERT_TRUE(container_.read(allRolesProvider).valueOrNull());
  model_.start(std::nullopt);
  EXPECT_EQ(model_.nameError(), "") << "a blank name waits for the submit";
  model_.setName(QStringLiteral("Staff"));
  EXPECT_EQ(model_.nameError(), "There is already a role called \"Staff\".") << "a taken name shows at once";
  model_.save();
  EXPECT_FALSE(model_.busy()) << "nothing is saved";

  const struct {
    const char* text;
    // A decimal comma and outer spaces are accepted, and both ends of 0 to 100 count as valid. The
    // empty text stays last because the message check after the loop reads the error it leaves.
    bool ok;
  } discounts[] = {{"12,5", true}, {" 100 ", true}, {"0", true}, {"101", false}, {"-1", false}, {"ten", false}, {"", false}};
  for (const auto& row : discounts) {
    model_.setDiscountText(QString::fromUtf8(row.text));
    EXPECT_EQ(model_.discountError().isEmpty(), row.ok) << row.text;
  }
  EXPECT_EQ(model_.discountError(), "Enter a number from 0 to 100.");

  // "Shift lead" is among the loaded custom roles, so the check has to leave out the role being
  // edited.
  model_.start(leadRole());
  EXPECT_EQ(model_.nameError(), "") << "its own name is not taken";
  // Spaces alone count as blank, and that error appears only once save() has been tried.
  model_.setName(QStringLiteral("   "));
  model_.save();
  EXPECT_EQ(model_.nameError(), "Give the role a name.") << "blank shows after a submit";
}

}  // namespace
}  // namespace quorvel

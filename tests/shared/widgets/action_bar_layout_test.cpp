#include "shared/widgets/action_bar_layout.h"

#include "core/errors/exceptions.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvel {
namespace {

// Actions written as letters: M main, A action, D dismiss, R risky, S secondary risky, C riskCheck.
std::vector<ActionSlot> bar(const std::string& letters) {
  std::vector<ActionSlot> slots;
  for (char c : letters) {
    switch (c) {
      case 'M': slots.push_back({ActionKind::main}); break;
      case 'A': slots.push_back({ActionKind::action}); break;
      case 'D': slots.push_back({ActionKind::dismiss}); break;
      case 'R': slots.push_back({ActionKind::risky, false}); break;
      case 'S': slots.push_back({ActionKind::risky, true}); break;
      case 'C': slots.push_back({ActionKind::riskCheck}); break;
    }
  }
  return slots;
}

TEST(ActionBarLayout, GroupsRiskyActionsApartAndPutsMainLast) {
  struct Case {
    std::string actions;
    std::vector<int> start, end;
  };
  const Case cases[] = {
      // The plain risky action alone at the start; the secondary one just before the main.
      {"MRS", {1}, {2, 0}},
      // Only secondary risky actions: they all stand at the start.
      {"SMS", {0, 2}, {1}},
      // action and dismiss keep their mixed order, then riskCheck, then main.
      {"MCDAD", {}, {2, 3, 4, 1, 0}},
      {"RAR", {0, 2}, {1}},
      {"ASRMSD", {2}, {0, 5, 1, 4, 3}},
      {"", {}, {}},
      {"M", {}, {0}},
  };
  for (const Case& c : cases) {
    const ActionGroups groups = arrangeActions(bar(c.actions));
    EXPECT_EQ(groups.start, c.start) << c.actions;
    EXPECT_EQ(groups.end, c.end) << c.actions;
  }
}

TEST(ActionBarLayout, FinishingBarStacksItsOneMainActionUnderTheOthers) {
  const FinishingColumn column = finishingColumn(bar("DMA"));
  EXPECT_EQ(column.main, 1);
  EXPECT_EQ(column.others, (std::vector<int>{0, 2}));
  // Without a main action it is a regular row.
  EXPECT_EQ(finishingColumn(bar("DA")).main, -1);
  EXPECT_TRUE(finishingColumn(bar("DA")).others.empty());
  EXPECT_THROW(finishingColumn(bar("MDM")), ArgumentError);
}

TEST(ActionBarLayout, SizesCarryTheirButtonMetrics) {
  struct Case {
    ActionBarSize size;
    int height;
    std::optional<int> label;
    bool bold;
    int icon, padding, spacing;
  };
  const Case cases[] = {
      {ActionBarSize::regular, 42, std::nullopt, false, 18, 16, 10},
      {ActionBarSize::compact, 34, 13, false, 16, 12, 8},
      {ActionBarSize::finishing, 52, 16, true, 20, 18, 10},
      {ActionBarSize::icons, 42, std::nullopt, false, 20, 10, 8},
  };
  for (const Case& c : cases) {
    const ActionBarMetrics m = actionBarMetrics(c.size);
    EXPECT_EQ(m.minHeight, c.height);
    EXPECT_EQ(m.labelSize, c.label);
    EXPECT_EQ(m.boldLabel, c.bold);
    EXPECT_EQ(m.iconSize, c.icon);
    EXPECT_EQ(m.horizontalPadding, c.padding);
    EXPECT_EQ(m.spacing, c.spacing);
    EXPECT_EQ(m.lineSpacing, 8);
  }
}

}  // namespace
}  // namespace quorvel

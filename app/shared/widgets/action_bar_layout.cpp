/*
 * Turns the sizes and kinds of a bar's buttons into measurements and index lists, keeping no
 * state. arrangeActions splits a row into two groups, while finishingColumn lifts the main action
 * out of the list. Both answer with positions in the caller's vector, which hold only while that
 * list keeps its order.
 */
#include "shared/widgets/action_bar_layout.h"

#include "core/errors/exceptions.h"

#include <algorithm>

namespace quorvel {

ActionBarMetrics actionBarMetrics(ActionBarSize size) {
  switch (size) {
    case ActionBarSize::regular: return {42, std::nullopt, false, 18, 16, 10, 8};
    case ActionBarSize::compact: return {34, 13, false, 16, 12, 8, 8};
    case ActionBarSize::finishing: return {52, 16, true, 20, 18, 10, 8};
    case ActionBarSize::icons: return {42, std::nullopt, false, 20, 10, 8, 8};
  }
  return {42, std::nullopt, false, 18, 16, 10, 8};
}

ActionGroups arrangeActions(const std::vector<ActionSlot>& actions) {
  // True once a risky action isn't secondary. Risky, secondary risky, main then gives start {0}
  // and end {1, 2}; without the first, the secondary one moves to the start.
  const bool apart = std::any_of(actions.begin(), actions.end(),
                                 [](const ActionSlot& a) { return a.kind == ActionKind::risky && !a.secondary; });
  ActionGroups groups;
  const int count = int(actions.size());
  // Each pass appends its matches in list order, so the order of the calls below is the order of
  // the buttons.
  auto take = [&](auto&& wanted) {
    for (int i = 0; i < count; ++i)
      if (wanted(actions[i])) groups.end.push_back(i);
  };
  for (int i = 0; i < count; ++i)
    if (actions[i].kind == ActionKind::risky && (!apart || !actions[i].secondary)) groups.start.push_back(i);
  take([](const ActionSlot& a) { return a.kind == ActionKind::action || a.kind == ActionKind::dismiss; });
  take([](const ActionSlot& a) { return a.kind == ActionKind::riskCheck; });
  if (apart) take([](const ActionSlot& a) { return a.kind == ActionKind::risky && a.secondary; });
  take([](const ActionSlot& a) { return a.kind == ActionKind::main; });
  return groups;
}

FinishingColumn finishingColumn(const std::vector<ActionSlot>& actions) {
  FinishingColumn column;
  for (int i = 0; i < int(actions.size()); ++i) {
    if (actions[i].kind != ActionKind::main) {
      column.others.push_back(i);
    } else if (column.main >= 0) {
      throw ArgumentError("a finishing action bar holds at most one main action");
    } else {
      column.main = i;
    }
  }
  // Without a main action there is no column: the caller lays out its whole list as a row.
  if (column.main < 0) column.others.clear();
  return column;
}

}  // namespace quorvel

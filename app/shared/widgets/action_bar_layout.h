#pragma once

#include <optional>
#include <vector>

// Where an action bar puts its buttons and how big they are. Pure rules, shared by the QML bar.
namespace quorvel {

enum class ActionKind { main, action, dismiss, risky, riskCheck };
enum class ActionBarSize { regular, compact, finishing, icons };

struct ActionBarMetrics {
  int minHeight;
  std::optional<int> labelSize;  // none: the theme's own label size
  bool boldLabel;
  int iconSize;
  int horizontalPadding;
  int spacing;      // between buttons in a line
  int lineSpacing;  // between wrapped lines
};

ActionBarMetrics actionBarMetrics(ActionBarSize size);

struct ActionSlot {
  ActionKind kind;
  bool secondary = false;
};

// Indices into the caller's list. Risky actions stand apart at the start, unless every risky
// action is secondary (then they all do); the main action is always last at the end.
struct ActionGroups {
  std::vector<int> start;
  std::vector<int> end;
};

ActionGroups arrangeActions(const std::vector<ActionSlot>& actions);

// A finishing bar with one main action is a column: the other actions in a regular row, then
// the main one at full width. Throws ArgumentError for a second main action.
struct FinishingColumn {
  int main = -1;             // -1: not a column; lay the bar out as a regular row
  std::vector<int> others;   // in list order, arranged as a regular row
};

FinishingColumn finishingColumn(const std::vector<ActionSlot>& actions);

}  // namespace quorvel

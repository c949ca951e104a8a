/*
 * Turns refused listeners into words, with a coarse label for the banner and a finer name for
 * reports. The three menu listeners share one label, so the banner text has to drop repeats.
 */
#include "core/data/firestore/refused_listener.h"

#include <algorithm>
#include <array>
#include <vector>

namespace quorvel {

namespace {

// Sets the order of the labels in the banner. A listener missing from this array would never be
// named there, even when it is in the refused set.
constexpr std::array kInOrder{RefusedListener::menuItems, RefusedListener::menuCategories,
                              RefusedListener::menuChoices, RefusedListener::rooms};

}  // namespace

const char* refusedListenerLabel(RefusedListener listener) {
  switch (listener) {
    case RefusedListener::menuItems:
    case RefusedListener::menuCategories:
    case RefusedListener::menuChoices:
      return "menu";
    case RefusedListener::rooms:
      return "floor plan";
  }
  return "";
}

const char* refusedListenerReportName(RefusedListener listener) {
  switch (listener) {
    case RefusedListener::menuItems:
      return "menu items";
    case RefusedListener::menuCategories:
      return "menu categories";
    case RefusedListener::menuChoices:
      return "menu choices";
    case RefusedListener::rooms:
      return "rooms";
  }
  return "";
}

// With menuItems, menuChoices and rooms refused, the labels are "menu", "menu" and "floor plan";
// the second "menu" is dropped, giving "The latest menu and floor plan couldn't be loaded."
std::string refusedListenersText(const std::set<RefusedListener>& refused) {
  std::vector<std::string> labels;
  for (auto listener : kInOrder) {
    if (!refused.contains(listener)) continue;
    std::string label = refusedListenerLabel(listener);
    if (std::find(labels.begin(), labels.end(), label) == labels.end()) labels.push_back(std::move(label));
  }
  std::string joined;
  for (std::size_t i = 0; i < labels.size(); ++i) joined += (i ? " and " : "") + labels[i];
  return "The latest " + joined + " couldn't be loaded. Showing this device's last copy.";
}

}  // namespace quorvel

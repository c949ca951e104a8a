#pragma once

// The cloud listeners whose refusal by the server is recorded and shown as one banner.

#include <set>
#include <string>

namespace quorvel {

// In banner order.
enum class RefusedListener { menuItems, menuCategories, menuChoices, rooms };

// The words naming it in the banner ("menu", "floor plan").
const char* refusedListenerLabel(RefusedListener listener);
// The words naming it in report contexts ("menu items", "rooms", ...).
const char* refusedListenerReportName(RefusedListener listener);

// "The latest " + the labels (each once, in order) joined by " and " + " couldn't be loaded.
// Showing this device's last copy." Callers show it only for a non-empty set.
std::string refusedListenersText(const std::set<RefusedListener>& refused);

}  // namespace quorvel

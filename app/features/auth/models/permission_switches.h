#pragma once

// The five permission switches, in their fixed order, with what the role editor and the refusal
// texts show of each. Only the owner and active members with the switch on may do what it guards.

#include <array>
#include <string>
#include <string_view>

namespace quorvel {

struct PermissionSwitch {
  std::string_view key;
  std::string_view label;
  std::string_view detail;
  std::string_view actionWords;  // "change the menu": what the refusal says the person can't do
};

inline constexpr std::array<PermissionSwitch, 5> setupSwitches{{
    {"menuWrite", "Edit the menu", "Items, categories, choices, menu import", "change the menu"},
    {"tablesWrite", "Set up tables", "Add, rename and delete rooms and tables; arrange the floor plan",
     "change the floor plan"},
    {"printersWrite", "Set up printers", "Add, change and remove printers", "change the printers"},
    {"closingTasksWrite", "Edit the closing checklist", "Write the jobs everyone ticks at closing",
     "change the closing checklist"},
    {"settingsWrite", "Access Business Settings",
     "The Business tab: business details, tax and fees; and the receipt layout", "access the business settings"},
}};

bool isPermissionSwitch(std::string_view key);

// The switch's action words; any other key is an ArgumentError ("permission: not a switch").
std::string switchAction(std::string_view key);

// "You can't <action words>. Ask the owner for the "<label>" permission."
std::string setupRefusal(std::string_view key);

}  // namespace quorvel

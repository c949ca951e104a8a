/*
 * Looks permission keys up in the fixed switch table by a linear scan and builds the refusal
 * wording from the entry found.
 */
#include "features/auth/models/permission_switches.h"

#include "core/errors/exceptions.h"

namespace quorvel {
namespace {

const PermissionSwitch& requireSwitchEntry(std::string_view key) {
  for (const PermissionSwitch& entry : setupSwitches)
    if (entry.key == key) return entry;
  throw ArgumentError("permission: not a switch");
}

}  // namespace

bool isPermissionSwitch(std::string_view key) {
  for (const PermissionSwitch& entry : setupSwitches)
    if (entry.key == key) return true;
  return false;
}

std::string switchAction(std::string_view key) { return std::string(requireSwitchEntry(key).actionWords); }

std::string setupRefusal(std::string_view key) {
  // For "menuWrite" the result is: You can't change the menu. Ask the owner for the "Edit the
  // menu" permission.
  const PermissionSwitch& entry = requireSwitchEntry(key);
  return "You can't " + std::string(entry.actionWords) + ". Ask the owner for the \"" + std::string(entry.label) +
         "\" permission.";
}

}  // namespace quorvel

/*
 * Picks the refusal by testing the till's states in turn; a failed check leaves by throwing, so
 * the loading text remains for TillWaiting alone.
 */
#include "features/shifts/models/till_access.h"

#include "core/providers/known.h"

namespace quorvel {

std::optional<std::string> tillRefusal(const TillAccess& access) {
  if (std::holds_alternative<TillOpen>(access)) return std::nullopt;
  if (std::holds_alternative<TillOnAnotherRestaurantsDevice>(access)) return kAnotherRestaurantsDeviceMessage;
  if (const auto* failed = std::get_if<TillCheckFailed>(&access)) failed->error.rethrow();
  return stillLoadingMessage;
}

}  // namespace quorvel

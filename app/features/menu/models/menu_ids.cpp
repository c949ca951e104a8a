/*
 * Makes the ids of new categories and answers from a prefix, the clock's microseconds and a
 * counter that each kind keeps for itself, from 0 up.
 */
#include "features/menu/models/menu_ids.h"

#include "core/platform/clock.h"

#include <cstdint>

namespace quorvel {
namespace {

std::string stamped(const char* prefix, std::uint64_t& counter) {
  return prefix + std::to_string(Clock::current().now().microsSinceEpoch()) + "_" + std::to_string(counter++);
}

}  // namespace

std::string newCategoryId() {
  static std::uint64_t counter = 0;
  return stamped("category_", counter);
}

std::string newAnswerId() {
  static std::uint64_t counter = 0;
  return stamped("answer_", counter);
}

}  // namespace quorvel

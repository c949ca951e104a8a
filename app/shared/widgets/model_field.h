#pragma once

#include <utility>

namespace quorvel {

// Sets a model's field to `value` when that is new; true then, so the model tells its change
// (QML rebinds on every notification, so an unchanged value tells nothing).
template <class T, class U>
[[nodiscard]] bool assignIfNew(T& field, U&& value) {
  if (field == value) return false;
  field = std::forward<U>(value);
  return true;
}

}  // namespace quorvel

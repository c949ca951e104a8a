#pragma once

// Values as plain JSON, the way callable functions send them: numbers, texts, bools, null,
// lists and objects. A whole number stays whole; a JSON number with a fraction or exponent
// reads as a real.

#include "core/data/firestore/value.h"

#include <nlohmann/json_fwd.hpp>

namespace quorvel::cloud {

// Throws ArgumentError for a timestamp or a field transform, which plain JSON can't carry.
nlohmann::json plainJsonOf(const Value& value);
Value valueOfPlainJson(const nlohmann::json& json);

}  // namespace quorvel::cloud

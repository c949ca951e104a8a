#pragma once

// The app's one compact JSON encoding of a stored value, used where a size limit counts bytes:
// map keys in written order, no spaces, raw UTF-8 text (only quotes, backslashes and control
// characters escaped), whole numbers as written and reals always with a point or an exponent
// (12.0, 3.46, 1e+21), timestamps as their ledger text.

#include "core/data/firestore/value.h"

#include <string>

namespace quorvel {

// ArgumentError for a real that is not finite and for a field transform, neither of which JSON
// can hold.
std::string jsonBytes(const cloud::Value& value);

}  // namespace quorvel

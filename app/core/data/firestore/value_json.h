#pragma once

// Stored document values as JSON with a type tag on every value, so that a round trip keeps
// what plain JSON would lose: null apart from absent, whole numbers apart from reals (and reals
// that are not finite), timestamps to the microsecond, and the written order of map keys.
//   {"n": null}  {"b": true}  {"i": 12}  {"d": 12.0}  {"d": "NaN"}  {"t": <micros since epoch>}
//   {"s": "text"}  {"a": [...]}  {"m": {"key": <value>, ...}}
// Field transforms are resolved by the server before anything is stored and are refused here.

#include "core/data/firestore/value.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace quorvel::cloud {

nlohmann::ordered_json encodeValue(const Value& value);
// Throws FormatException for anything encodeValue does not write.
Value decodeValue(const nlohmann::ordered_json& json);

// A document's fields as one JSON text: an object of field names to encoded values, written
// without a tree (see tagged_json_writer.h); a text that is not UTF-8 fails with nlohmann's
// type_error.
std::string encodeDocument(const ValueMap& data);
ValueMap decodeDocument(std::string_view text);

}  // namespace quorvel::cloud

/*
 * Converts document values to type-tagged JSON and back. encodeValue and decodeValue recurse
 * through arrays and maps, with helpers for maps and reals. Whole documents take different routes
 * each way: encodeDocument appends text through TaggedJsonWriter, while decodeDocument parses a
 * tree and walks it with decodeMap. A change to a tag or to the spelling of a real therefore has
 * to be made in the writer, encodeValue and decodeValue alike.
 */
#include "core/data/firestore/value_json.h"

#include "core/data/firestore/tagged_json_writer.h"
#include "core/errors/exceptions.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace quorvel::cloud {
namespace {

using Json = nlohmann::ordered_json;

// Builds the object with a single member that decodeValue insists on.
Json tagged(const char* tag, Json value) {
  Json out = Json::object();
  out[tag] = std::move(value);
  return out;
}

// JSON has no words for the reals that are not finite.
Json encodeReal(double value) {
  // These go out as strings because nlohmann would write a number that is not finite as null.
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  return value;
}

// A whole number the store can hold: one past 2^63 - 1 read as unsigned would wrap to a
// negative, so it is refused like any other number out of range.
bool isWholeInRange(const Json& json) {
  // nlohmann parses whole numbers without a minus sign as unsigned, so those take the range check:
  // 9223372036854775807 passes and 9223372036854775808 does not. Negative ones are already signed.
  return json.is_number_integer() &&
         (!json.is_number_unsigned() ||
          json.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<std::int64_t>::max()));
}

double decodeReal(const Json& json) {
  // A number without a fraction is accepted too: {"d": 12} reads as the real 12.0, since the tag
  // and not the spelling sets the kind.
  if (json.is_number()) return json.get<double>();
  if (json.is_string()) {
    const auto& text = json.get_ref<const std::string&>();
    if (text == "NaN") return std::numeric_limits<double>::quiet_NaN();
    if (text == "Infinity") return std::numeric_limits<double>::infinity();
    if (text == "-Infinity") return -std::numeric_limits<double>::infinity();
  }
  throw FormatException("stored value: unreadable real");
}

Json encodeMap(const ValueMap& map) {
  Json out = Json::object();
  // The ordered JSON type keeps members in insertion order, which preserves the map's key order.
  for (const auto& entry : map) out[entry.key] = encodeValue(entry.value);
  return out;
}

ValueMap decodeMap(const Json& json) {
  if (!json.is_object()) throw FormatException("stored value: a map is not an object");
  ValueMap map;
  for (const auto& [key, value] : json.items()) map.set(key, decodeValue(value));
  return map;
}

}  // namespace

Json encodeValue(const Value& value) {
  switch (value.kind()) {
    case Value::Kind::null: return tagged("n", nullptr);
    case Value::Kind::boolean: return tagged("b", value.asBool());
    case Value::Kind::integer: return tagged("i", value.asInteger());
    case Value::Kind::real: return tagged("d", encodeReal(value.asReal()));
    case Value::Kind::timestamp: return tagged("t", value.asTimestamp().microsSinceEpoch());
    case Value::Kind::text: return tagged("s", value.asText());
    case Value::Kind::array: {
      Json elements = Json::array();
      for (const auto& element : value.asArray()) elements.push_back(encodeValue(element));
      return tagged("a", std::move(elements));
    }
    case Value::Kind::map: return tagged("m", encodeMap(value.asMap()));
    // Leaves the switch for the throw below. A transform nested in a map or array ends there too,
    // so the whole encoding fails.
    case Value::Kind::transform: break;
  }
  throw ArgumentError("a field transform cannot be stored");
}

Value decodeValue(const Json& json) {
  // Both {} and an object with two tags are refused, as neither names one kind.
  if (!json.is_object() || json.size() != 1) throw FormatException("stored value: not a tagged value");
  const auto first = json.begin();
  const std::string& tag = first.key();
  const Json& inner = first.value();
  // A tag counts only together with a fitting content type: {"i": "12"} matches no branch and ends
  // at the last throw.
  if (tag == "n" && inner.is_null()) return Value();
  if (tag == "b" && inner.is_boolean()) return Value(inner.get<bool>());
  if (tag == "i" && isWholeInRange(inner)) return Value(inner.get<std::int64_t>());
  if (tag == "d") return Value(decodeReal(inner));
  if (tag == "t" && isWholeInRange(inner)) return Value(Instant::fromMicrosSinceEpoch(inner.get<std::int64_t>()));
  if (tag == "s" && inner.is_string()) return Value(inner.get<std::string>());
  if (tag == "a" && inner.is_array()) {
    ValueArray elements;
    elements.reserve(inner.size());
    for (const auto& element : inner) elements.push_back(decodeValue(element));
    return Value(std::move(elements));
  }
  if (tag == "m") return Value(decodeMap(inner));
  throw FormatException("stored value: unknown tag " + tag);
}

std::string encodeDocument(const ValueMap& data) {
  std::string text;
  text.reserve(256);  // most documents fit, so their text is not copied as it grows
  TaggedJsonWriter(text).storedMap(data);
  return text;
}

ValueMap decodeDocument(std::string_view text) {
  // The false argument turns off parse exceptions, so bad text comes back as a discarded value and
  // is reported as a FormatException.
  Json json = Json::parse(text, nullptr, false);
  if (json.is_discarded()) throw FormatException("stored document: not JSON");
  // The outermost object holds the fields directly, without an "m" tag. Valid JSON of another
  // shape, such as [1], is refused by decodeMap.
  return decodeMap(json);
}

}  // namespace quorvel::cloud

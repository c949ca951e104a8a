/*
 * Converts between Value trees and nlohmann JSON with two recursive functions that switch on a
 * node's kind and rebuild lists and maps element by element. Going out, a kind with no JSON form
 * throws, and the exception passes up through the whole recursion, so the caller never gets a
 * partial result. Coming in, no JSON type is refused.
 */
#include "core/data/firestore/plain_json.h"

#include "core/errors/exceptions.h"

#include <nlohmann/json.hpp>

#include <limits>

namespace quorvel::cloud {

nlohmann::json plainJsonOf(const Value& value) {
  switch (value.kind()) {
    case Value::Kind::null:
      return nullptr;
    case Value::Kind::boolean:
      return value.asBool();
    case Value::Kind::integer:
      return value.asInteger();
    case Value::Kind::real:
      return value.asReal();
    case Value::Kind::text:
      return value.asText();
    case Value::Kind::array: {
      auto out = nlohmann::json::array();
      for (const auto& element : value.asArray()) out.push_back(plainJsonOf(element));
      return out;
    }
    case Value::Kind::map: {
      auto out = nlohmann::json::object();
      for (const auto& entry : value.asMap()) out[entry.key] = plainJsonOf(entry.value);
      return out;
    }
    default:
      throw ArgumentError("Plain JSON can't carry " + value.describe() + ".");
  }
}

Value valueOfPlainJson(const nlohmann::json& json) {
  switch (json.type()) {
    case nlohmann::json::value_t::boolean:
      return json.get<bool>();
    case nlohmann::json::value_t::number_integer:
      return json.get<std::int64_t>();
    // The JSON parser stores a non-negative whole number as unsigned, so a plain 5 arrives here
    // and becomes integer 5. Above 9223372036854775807 the cast would turn negative, so
    // 9223372036854775808 becomes a real instead, with a double's precision.
    case nlohmann::json::value_t::number_unsigned: {
      const auto whole = json.get<std::uint64_t>();
      if (whole > std::uint64_t(std::numeric_limits<std::int64_t>::max())) return double(whole);
      return std::int64_t(whole);
    }
    case nlohmann::json::value_t::number_float:
      return json.get<double>();
    case nlohmann::json::value_t::string:
      return json.get<std::string>();
    case nlohmann::json::value_t::array: {
      ValueArray out;
      for (const auto& element : json) out.push_back(valueOfPlainJson(element));
      return out;
    }
    case nlohmann::json::value_t::object: {
      ValueMap out;
      for (const auto& [key, element] : json.items()) out.set(key, valueOfPlainJson(element));
      return out;
    }
    // JSON null lands here, and so do binary and discarded values, which also read as null.
    default:
      return nullptr;
  }
}

}  // namespace quorvel::cloud

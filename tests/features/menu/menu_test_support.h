/*
 * Turns stored document values into JSON text and back, so that a menu test can state an expected
 * or a seeded map as a short string. `jsonText` wraps a map as a value and walks it recursively
 * through `plainJson`, while `mapOf` parses text and walks it the other way. `thrownText` turns a
 * refusal into a string that an assertion can compare.
 */
#pragma once

#include "core/data/firestore/value.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace quorvel::menu_testing {

// A stored map as plain JSON text, keys in written order, whole numbers apart from reals.
inline nlohmann::ordered_json plainJson(const cloud::Value& value) {
  using K = cloud::Value::Kind;
  switch (value.kind()) {
    case K::null:
      return nullptr;
    case K::boolean:
      return value.asBool();
    case K::integer:
      return value.asInteger();
    case K::real:
      return value.asReal();
    case K::text:
      return value.asText();
    case K::array: {
      auto list = nlohmann::ordered_json::array();
      for (const auto& element : value.asArray()) list.push_back(plainJson(element));
      return list;
    }
    case K::map: {
      auto map = nlohmann::ordered_json::object();
      for (const auto& entry : value.asMap()) map[entry.key] = plainJson(entry.value);
      return map;
    }
    // Kinds with no JSON counterpart come out as their description, a string, so an assertion
    // shows something readable rather than failing here.
    default:
      return value.describe();
  }
}

inline std::string jsonText(const cloud::ValueMap& map) { return plainJson(cloud::Value(map)).dump(); }

inline cloud::ValueMap mapOf(const std::string& json) {
  std::function<cloud::Value(const nlohmann::ordered_json&)> convert = [&](const nlohmann::ordered_json& j) {
    if (j.is_null()) return cloud::Value();
    if (j.is_boolean()) return cloud::Value(j.get<bool>());
    // The integer check comes before the float check and keeps the two kinds apart: `1` becomes an
    // integer value and `1.0` a real one.
    if (j.is_number_integer()) return cloud::Value(j.get<std::int64_t>());
    if (j.is_number_float()) return cloud::Value(j.get<double>());
    if (j.is_string()) return cloud::Value(j.get<std::string>());
    if (j.is_array()) {
      cloud::ValueArray list;
      for (const auto& element : j) list.push_back(convert(element));
      return cloud::Value(std::move(list));
    }
    cloud::ValueMap map;
    for (auto it = j.begin(); it != j.end(); ++it) map.set(it.key(), convert(it.value()));
    return cloud::Value(std::move(map));
  };
  return convert(nlohmann::ordered_json::parse(json)).asMap();
}

// The text `work` throws, or "" when it returns.
template <class Work>
std::string thrownText(Work&& work) {
  try {
    work();
    return "";
  } catch (const std::exception& error) {
    // Exceptions not derived from `std::exception` pass through to the test.
    return error.what();
  }
}

}  // namespace quorvel::menu_testing

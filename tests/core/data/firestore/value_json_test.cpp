/*
 * Round-trips documents through encodeDocument and decodeDocument, and checks that text or values
 * outside the stored format are refused with an exception. The round-trip tests compare whole maps
 * where equality can decide, then kinds or single values where it cannot.
 */
#include "core/data/firestore/value_json.h"

#include "core/errors/exceptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quorvel::cloud {
namespace {

// Values plain JSON would blur: each must come back as the same kind and value.
TEST(ValueJson, KeepsWhatPlainJsonWouldLose) {
  const ValueMap nested{{"z", 1}, {"a", 2}};  // keys out of alphabetical order
  // "whole" and "real" differ only in kind. The int64 limits lie beyond 2^53, so a decoder passing
  // integers through double would round them. The text holds what looks like a tagged integer and
  // must stay text.
  const ValueMap document{
      {"absentIsNotNull", nullptr},
      {"whole", 12},
      {"real", 12.0},
      {"fraction", 0.1},
      {"big", std::numeric_limits<std::int64_t>::max()},
      {"small", std::numeric_limits<std::int64_t>::min()},
      {"flag", false},
      {"when", Instant::fromMicrosSinceEpoch(1'767'225'600'123'456)},
      {"beforeEpoch", Instant::fromMicrosSinceEpoch(-5)},
      {"text", "Caf\u00e9 \"quoted\" {\"i\":1}"},
      {"list", ValueArray{Value(1), Value(1.0), Value("1"), Value(nullptr), Value(ValueArray{})}},
      {"map", nested},
      {"emptyMap", ValueMap{}},
  };
  const ValueMap back = decodeDocument(encodeDocument(document));
  EXPECT_EQ(back, document);  // same keys, same order, same kinds
  EXPECT_TRUE(back.at("real").isReal());
  EXPECT_TRUE(back.at("whole").isInteger());
  EXPECT_TRUE(back.at("absentIsNotNull").isNull());
  EXPECT_FALSE(back.contains("absent"));
  EXPECT_EQ(back.at("map").asMap().entries().front().key, "z");
}

TEST(ValueJson, KeepsRealsThatAreNotFinite) {
  const ValueMap document{{"nan", std::numeric_limits<double>::quiet_NaN()},
                          {"up", std::numeric_limits<double>::infinity()},
                          {"down", -std::numeric_limits<double>::infinity()}};
  // NaN is unequal even to itself, so each value is checked alone instead of comparing the maps.
  const ValueMap back = decodeDocument(encodeDocument(document));
  EXPECT_TRUE(std::isnan(back.at("nan").asReal()));
  EXPECT_EQ(back.at("up").asReal(), std::numeric_limits<double>::infinity());
  EXPECT_EQ(back.at("down").asReal(), -std::numeric_limits<double>::infinity());
}

TEST(ValueJson, RefusesWhatItDidNotWrite) {
  // Each text breaks one rule: an untagged field, an unknown tag, a fraction under "i", two tags
  // at once, a date without its time.
  for (const char* text : {"not json", "[]", R"({"f": 1})", R"({"f": {"x": 1}})", R"({"f": {"i": 1.5}})",
                           R"({"f": {"i": 1, "s": "x"}})", R"({"f": {"d": "Inf"}})", R"({"f": {"m": []}})",
                           R"({"f": {"t": "2026-01-01"}})"})
    EXPECT_THROW(decodeDocument(text), FormatException) << text;
  EXPECT_THROW(encodeValue(FieldValue::serverTimestamp()), ArgumentError);
}

}  // namespace
}  // namespace quorvel::cloud

/*
 * Checks how values compare and how document paths are accepted. Values have two comparisons: ==
 * is strict about kind and map order, while queryEquals and queryCompare follow the looser rules
 * of a query. Paths are checked one segment at a time, then for total length, and the same limits
 * hold whether a path is parsed or built with child().
 */
#include "core/data/firebase/cloud_backend.h"
#include "core/data/firestore/value.h"
#include "core/errors/error_types.h"
#include "core/errors/exceptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quorvel::cloud {
namespace {

TEST(Value, KeepsNullIntegersRealsAndTimestampsApart) {
  EXPECT_TRUE(Value().isNull());
  EXPECT_TRUE(Value(12).isInteger());
  EXPECT_TRUE(Value(12.0).isReal());
  EXPECT_NE(Value(12), Value(12.0));
  // A query matches numbers by value across kinds, so 12 finds 12.0 although the two are unequal
  // as stored values.
  EXPECT_TRUE(queryEquals(Value(12), Value(12.0)));
  EXPECT_TRUE(Value(Instant::fromMicrosSinceEpoch(5)).isTimestamp());
  EXPECT_FALSE(Value(Instant::fromMicrosSinceEpoch(5)).isInteger());
  EXPECT_EQ(Value(12.0).describe(), "12.0");
  EXPECT_THROW(Value("12").asNumber(), ArgumentError);
  EXPECT_THROW(Value(1).asBool(), ArgumentError);
}

TEST(Value, MapsKeepWrittenOrderAndReplaceInPlace) {
  ValueMap map{{"z", 1}, {"a", 2}};
  map.set("m", 3);
  // Setting a key already present changes its value but not its place: z stays first with 9, while
  // the new m goes last.
  map.set("z", 9);
  std::vector<std::string> keys;
  for (const auto& entry : map) keys.push_back(entry.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"z", "a", "m"}));
  EXPECT_EQ(map.at("z"), Value(9));
  EXPECT_NE(map, (ValueMap{{"a", 2}, {"z", 9}, {"m", 3}}));  // order is part of a stored map
  EXPECT_TRUE(map.contains("a"));
  EXPECT_TRUE(map.erase("a"));
  EXPECT_FALSE(map.contains("a"));
}

TEST(Value, QueryOrderRanksKindsThenValues) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Kinds rank null, booleans, numbers, timestamps, text, arrays, maps. Integers and reals share
  // one rank, so 1 falls between -1.5 and 1.5, and NaN comes before the other numbers.
  const std::vector<Value> ascending{Value(), Value(false), Value(true), Value(nan), Value(-1.5), Value(1),
                                     Value(1.5), Value(Instant::fromMicrosSinceEpoch(0)), Value("a"), Value("b"),
                                     Value(ValueArray{1}), Value(ValueMap{{"a", 1}})};
  for (std::size_t i = 0; i + 1 < ascending.size(); ++i)
    EXPECT_LT(queryCompare(ascending[i], ascending[i + 1]), 0) << i;
  EXPECT_FALSE(queryEquals(Value(nan), Value(nan)));
}

TEST(ResourcePath, RefusesSegmentsThatCouldPointElsewhere) {
  struct Case {
    std::string segment;
    bool valid;
  };
  using namespace std::string_literals;
  // Double underscores are refused only when they stand at both ends. The s suffix keeps the bytes
  // after a NUL; without it "b1\0x" would shrink to the valid "b1". Among the malformed bytes, C0
  // AF and E0 80 AF are overlong forms of "/", ED A0 80 is a surrogate, and F4 90 80 80 lies past
  // U+10FFFF.
  const Case cases[] = {{"abc", true},  {"_connection-probe", true}, {"QRV-GD-4821", true}, {"__x", true},
                        {"x__", true},  {"", false},                 {".", false},           {"..", false},
                        {"a/b", false}, {"/", false},                {"__name__", false},    {"____", false},
                        // What a storage cannot keep as it is: a NUL ends PostgreSQL's text (the
                        // rest would name another document), malformed UTF-8 is refused or
                        // replaced on the way.
                        {"b1\0x"s, false}, {"\0"s, false},         {"caf\xC3\xA9", true},    {"\xF0\x9F\x8D\x95", true},
                        {"\x01\x1F tab\t", true}, {"\xC3", false},  {"\xC0\xAF", false},     {"\xE0\x80\xAF", false},
                        {"\xED\xA0\x80", false}, {"\xF4\x90\x80\x80", false}, {"\xFF", false},  {"a\x80", false},
                        {std::string(kMaxSegmentBytes, 'x'), true}, {std::string(kMaxSegmentBytes + 1, 'x'), false}};
  for (const auto& c : cases) {
    EXPECT_EQ(isValidSegment(c.segment), c.valid) << c.segment;
    if (!c.valid) {
      try {
        ResourcePath().child(c.segment);
        ADD_FAILURE() << "accepted " << c.segment;
      } catch (const CloudException& e) {
        EXPECT_EQ(e.code(), "invalid-argument");
      }
    }
  }
  EXPECT_THROW(ResourcePath::parse("a//b"), CloudException);
  EXPECT_THROW(ResourcePath::parse("businesses/b1\0x"s), CloudException);
  // A whole path stays within what every storage indexes, however it is built.
  const std::string id(1000, 'x');
  // The head takes 2 + 1000 + 3 = 1005 bytes, so the last segment fills the path to exactly
  // kMaxPathBytes, and one byte more must fail.
  const std::string head = "a/" + id + "/b/";
  EXPECT_NO_THROW(ResourcePath::parse(head + std::string(kMaxPathBytes - head.size(), 'y')));
  EXPECT_THROW(ResourcePath::parse(head + std::string(kMaxPathBytes - head.size() + 1, 'y')), CloudException);
  EXPECT_THROW(ResourcePath::parse("a/" + id + "/b/" + id + "/c/" + id), CloudException);
  // The path reaches the same 3008 bytes as the parsed one above, this time by adding segments.
  EXPECT_THROW(ResourcePath::parse("a/" + id + "/b/" + id).child("c").child(id), CloudException);
  EXPECT_THROW(ResourcePath::parse("a/../b"), CloudException);
  const auto path = ResourcePath::parse("businesses/b1/members/u1");
  EXPECT_TRUE(path.isDocument());
  EXPECT_EQ(path.parent().toString(), "businesses/b1/members");
  EXPECT_TRUE(path.parent().isCollection());
  EXPECT_TRUE(ResourcePath::parse("businesses/b1").isPrefixOf(path));
  // Prefixes match by whole segments: "businesses/b" begins the same text but is no ancestor of
  // b1.
  EXPECT_FALSE(ResourcePath::parse("businesses/b").isPrefixOf(path));
}

}  // namespace
}  // namespace quorvel::cloud

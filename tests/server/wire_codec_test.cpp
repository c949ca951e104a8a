#include "core/data/remote/wire_codec.h"

#include "core/errors/error_types.h"

#include <gtest/gtest.h>

namespace quorvel::cloudserver {
namespace {

using cloud::FieldValue::arrayUnion;
using cloud::FieldValue::increment;
using cloud::FieldValue::serverTimestamp;
using cloud::ResourcePath;
using cloud::Value;
using cloud::ValueArray;
using cloud::ValueMap;

TEST(WireCodec, WritesKeepEveryKindOrderAndTransform) {
  const ValueMap data{{"zeta", Value(nullptr)},
                      {"whole", Value(12)},
                      {"real", Value(12.0)},
                      {"when", Value(Instant::fromMicrosSinceEpoch(1'700'000'000'123'456))},
                      {"name", Value("O'Brien \"quoted\"")},
                      {"nested", Value(ValueMap{{"b", Value(true)}, {"a", Value(ValueArray{Value(1), Value("x")})}})},
                      {"stamp", serverTimestamp()},
                      {"count", increment(2.5)},
                      {"tags", arrayUnion({Value("a"), Value(3)})}};
  const cloud::WriteList writes{{cloud::WriteOperation::Kind::merge, ResourcePath::parse("businesses/b1"), data},
                                {cloud::WriteOperation::Kind::remove, ResourcePath::parse("businesses/b1/rooms/r1"), {}}};
  // Through text, as over the network.
  const auto back = decodeWrites(Json::parse(encodeWrites(writes).dump()));
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].kind, cloud::WriteOperation::Kind::merge);
  EXPECT_EQ(back[0].data, data);  // same keys in the same order, 12 apart from 12.0
  EXPECT_EQ(back[0].data.entries().front().key, "zeta");
  EXPECT_TRUE(back[0].data.at("zeta").isNull());
  EXPECT_TRUE(back[0].data.at("whole").isInteger());
  EXPECT_TRUE(back[0].data.at("real").isReal());
  EXPECT_EQ(back[1].kind, cloud::WriteOperation::Kind::remove);
  EXPECT_EQ(back[1].path, ResourcePath::parse("businesses/b1/rooms/r1"));
}

TEST(WireCodec, QueriesAndVersionsRoundTrip) {
  cloud::QuerySpec spec;
  spec.collection = ResourcePath::parse("businesses/b1/menuItems");
  spec.filters = {{"categoryId", cloud::QueryFilter::Op::equal, Value("c1")},
                  {"tags", cloud::QueryFilter::Op::arrayContains, Value("vegan")},
                  {"price", cloud::QueryFilter::Op::greaterThan, Value(2.5)}};
  spec.orderBy = {{"name", false}, {"price", true}};
  spec.limit = 20;
  EXPECT_EQ(decodeQuery(Json::parse(encodeQuery(spec).dump())), spec);

  const std::map<ResourcePath, std::int64_t> versions{{ResourcePath::parse("a/b"), 0},
                                                      {ResourcePath::parse("a/c/d/e"), 7}};
  EXPECT_EQ(decodeVersions(Json::parse(encodeVersions(versions).dump())), versions);
}

TEST(WireCodec, RefusesEveryShapeItDoesNotExpect) {
  struct Case {
    const char* what;
    const char* writes;
  };
  const Case cases[] = {
      {"not a list", R"({"kind":"set"})"},
      {"unknown kind", R"([{"kind":"upsert","path":"a/b","data":{}}])"},
      {"collection path", R"([{"kind":"set","path":"a","data":{}}])"},
      {"dot-dot segment", R"([{"kind":"set","path":"a/..","data":{}}])"},
      {"empty segment", R"([{"kind":"set","path":"a//b/c","data":{}}])"},
      {"reserved id", R"([{"kind":"set","path":"a/__x__","data":{}}])"},
      {"path not text", R"([{"kind":"set","path":["a","b"],"data":{}}])"},
      {"extra key", R"([{"kind":"set","path":"a/b","data":{},"sql":"drop"}])"},
      {"untagged value", R"([{"kind":"set","path":"a/b","data":{"f":12}}])"},
      {"two tags", R"([{"kind":"set","path":"a/b","data":{"f":{"i":1,"s":"x"}}}])"},
      {"whole number as text", R"([{"kind":"set","path":"a/b","data":{"f":{"i":"12"}}}])"},
      {"unknown tag", R"([{"kind":"set","path":"a/b","data":{"f":{"q":1}}}])"},
      {"unknown transform", R"([{"kind":"set","path":"a/b","data":{"f":{"x":{"k":"delete","o":[]}}}}])"},
      {"increment of text", R"([{"kind":"set","path":"a/b","data":{"f":{"x":{"k":"increment","o":[{"s":"1"}]}}}}])"},
      {"timestamp with operand", R"([{"kind":"set","path":"a/b","data":{"f":{"x":{"k":"serverTimestamp","o":[{"i":1}]}}}}])"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_THROW(decodeWrites(Json::parse(c.writes)), FormatException);
  }
  EXPECT_THROW(decodeQuery(Json::parse(R"({"collection":"a/b","filters":[],"orderBy":[]})")), FormatException);
  EXPECT_THROW(decodeQuery(Json::parse(R"({"collection":"a","filters":[],"orderBy":[],"limit":-1})")), FormatException);
  EXPECT_THROW(decodeQuery(Json::parse(R"({"collection":"a","filters":[{"field":"f","op":"<","value":{"i":1}}],"orderBy":[]})")),
               FormatException);
  EXPECT_THROW(decodeQuery(Json::parse(
                   R"({"collection":"a","filters":[{"field":"f","op":"==","value":{"x":{"k":"serverTimestamp","o":[]}}}],"orderBy":[]})")),
               FormatException);
  EXPECT_THROW(decodeVersions(Json::parse(R"({"a/b":1.5})")), FormatException);
}

}  // namespace
}  // namespace quorvel::cloudserver

/*
 * Checks the JSON text that carries writes, queries and expected versions, in both directions.
 * Round-trip tests dump what an encoder gives, parse that text again and compare the decoded
 * result with the input. The commit tests use treeCommitArgs as the reference: it builds a Json
 * tree from encodeWrites and dumps it, and encodeCommitArgs must give the same bytes or fail with
 * the same error. Since a change in encodeWrites could move both sides at once, one literal text
 * pins the format itself. The last test hands the decoders well-formed JSON of the wrong shape and
 * wants a FormatException.
 */
#include "core/data/remote/wire_codec.h"

#include "core/errors/error_types.h"
#include "core/errors/exceptions.h"

#include "support/random_values.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace quorvel::cloudserver {
namespace {

using cloud::FieldValue::arrayRemove;
using cloud::FieldValue::arrayUnion;
using cloud::FieldValue::increment;
using cloud::FieldValue::serverTimestamp;
using cloud::ResourcePath;
using cloud::Value;
using cloud::ValueArray;
using cloud::ValueMap;
using ReadVersions = std::map<ResourcePath, std::int64_t>;
using WriteKind = cloud::WriteOperation::Kind;

// A commit's arguments as a tree, dumped: the text commits have always sent.
std::string treeCommitArgs(const cloud::WriteList& writes, const ReadVersions& versions) {
  // The pair with a text key makes this an object, {"writes": [...]}. It goes in before
  // "expected", the order that the literal text in CommitArgumentsAreTheTreesDumpByteForByte asks
  // for.
  Json args{{"writes", encodeWrites(writes)}};
  // Without versions the "expected" key is left out altogether, not sent as an empty object, so
  // encodeCommitArgs must leave it out too.
  if (!versions.empty()) {
    Json expected = Json::object();
    // The map is walked in path order, so the same versions give the same text whatever order they
    // were added in.
    for (const auto& [path, version] : versions) expected[path.toString()] = version;
    args["expected"] = std::move(expected);
  }
  return args.dump();
}

// Equal values are not enough here: key order and the split between whole and real numbers must
// survive the trip as well.
TEST(WireCodec, WritesKeepEveryKindOrderAndTransform) {
  // The keys are deliberately out of alphabetical order, in the outer map and in "nested", so a
  // codec that sorted them would be caught.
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
  // An assertion, not an expectation, because the lines below index both entries.
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].kind, cloud::WriteOperation::Kind::merge);
  EXPECT_EQ(back[0].data, data);  // same keys in the same order, 12 apart from 12.0
  // "zeta" went in first but would sort last, so finding it in front shows that insertion order
  // was kept.
  EXPECT_EQ(back[0].data.entries().front().key, "zeta");
  EXPECT_TRUE(back[0].data.at("zeta").isNull());
  EXPECT_TRUE(back[0].data.at("whole").isInteger());
  EXPECT_TRUE(back[0].data.at("real").isReal());
  EXPECT_EQ(back[1].kind, cloud::WriteOperation::Kind::remove);
  EXPECT_EQ(back[1].path, ResourcePath::parse("businesses/b1/rooms/r1"));
}

// Every field set on the spec, including the direction of each ordering, takes part in the
// comparison after the trip.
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
  // Versions have their place inside a commit, so they are read back from the "expected" member of
  // a whole commit text, here one with no writes. Version 0 must come back as an entry of its own,
  // not be taken for a missing one.
  EXPECT_EQ(decodeVersions(Json::parse(encodeCommitArgs({}, versions)).at("expected")), versions);
}

TEST(WireCodec, CommitArgumentsAreTheTreesDumpByteForByte) {
  // Values where two encoders could part: the lowest 64-bit integer, negative zero, the smallest
  // positive double, NaN (which JSON has no number for), a time just before the epoch, and a text
  // mixing a two-byte character with a quote, a backslash and control characters. The empty list
  // and the empty map check that brackets are closed without a stray comma.
  const ValueMap everyKind{{"null", nullptr},
                           {"yes", true},
                           {"whole", std::numeric_limits<std::int64_t>::min()},
                           {"real", -0.0},
                           {"tiny", 5e-324},
                           {"nan", std::numeric_limits<double>::quiet_NaN()},
                           {"when", Instant::fromMicrosSinceEpoch(-1)},
                           {"text", "Caf\xc3\xa9 \"12\" \\ \x01\x7f\t"},
                           {"list", ValueArray{Value(ValueArray{}), Value(ValueMap{})}},
                           {"map", ValueMap{{"z\n", ValueMap{{"a", ValueArray{Value(0.1), Value(1e300)}}}}}}};
  // Transforms at the top level, inside another transform's operand and deep inside a map and a
  // list, so that every level of the encoder has to handle them. The cast on -3 keeps a whole
  // increment apart from the real 2.5.
  const ValueMap transforms{
      {"stamp", serverTimestamp()},
      {"count", increment(std::int64_t{-3})},
      {"total", increment(2.5)},
      {"tags", arrayUnion({Value("a"), Value(ValueMap{{"inner", increment(1.0)}}), Value(ValueArray{})})},
      {"gone", arrayRemove({})},
      {"nested", ValueMap{{"deep", ValueArray{Value(serverTimestamp())}}}}};
  struct Case {
    const char* what;
    cloud::WriteList writes;
    ReadVersions versions;
  };
  // The path with an accent and quotes appears both as a write's "path" value and as a key of
  // "expected", so escaping is compared in both places. The versions cover 0, a negative one and
  // the largest 64-bit integer.
  const Case cases[] = {
      {"nothing", {}, {}},
      {"every kind of value", {{WriteKind::set, ResourcePath::parse("businesses/b1"), everyKind}}, {}},
      {"transforms", {{WriteKind::merge, ResourcePath::parse("businesses/b1/orders/o1"), transforms}}, {}},
      {"every kind of write and versions",
       {{WriteKind::set, ResourcePath::parse("a/b"), ValueMap{}},
        {WriteKind::merge, ResourcePath::parse("a/c"), ValueMap{{"k", 1}}},
        {WriteKind::update, ResourcePath::parse("a/caf\xc3\xa9/x/\"y\""), transforms},
        {WriteKind::remove, ResourcePath::parse("a/d"), {}}},
       {{ResourcePath::parse("a/b"), 0},
        {ResourcePath::parse("a/caf\xc3\xa9/x/\"y\""), std::numeric_limits<std::int64_t>::max()},
        {ResourcePath::parse("z/z"), -1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(encodeCommitArgs(c.writes, c.versions), treeCommitArgs(c.writes, c.versions));
  }
  const cloud::WriteList one{{WriteKind::set, ResourcePath::parse("a/b"), ValueMap{{"t", increment(std::int64_t{2})}}}};
  // The one comparison with a fixed text: a whole increment of 2 becomes tag "x" with kind
  // "increment" and the operand list [{"i":2}], and "expected" follows "writes".
  EXPECT_EQ(encodeCommitArgs(one, {{ResourcePath::parse("a/b"), 3}}),
            R"({"writes":[{"kind":"set","path":"a/b","data":{"t":{"x":{"k":"increment","o":[{"i":2}]}}}}],)"
            R"("expected":{"a/b":3}})");
}

// Seeded random writes, versions and values with transforms, now and then a text that is not
// UTF-8: the same text, or the same failure, as the tree.
TEST(WireCodec, RandomCommitArgumentsMatchTheTree) {
  quorvel::testing::RandomValues values(77, {.transforms = true, .invalidUtf8Odds = 0.01});
  // A random text may not be allowed as a path segment. Such a text is replaced by "id" and a
  // number, such as "id42", so that path building does not fail and only the encoding is tested.
  const auto segment = [&] {
    const std::string text = values.text();
    return cloud::isValidSegment(text) ? text : "id" + std::to_string(values.integer());
  };
  // Two segments make a document path; a single one would name a collection, which a write may not
  // target.
  const auto path = [&] { return ResourcePath().child(segment()).child(segment()); };
  bool written = false;
  bool failed = false;
  for (int i = 0; i < 2000; ++i) {
    // From none to three writes, so the empty commit turns up as well.
    cloud::WriteList writes(values.random()() % 4);
    for (auto& write : writes) {
      // The remainder gives 0 to 3, which counts on the kinds being numbered without gaps from 0.
      // A kind added after those would not be drawn here until the 4 is raised.
      write.kind = static_cast<WriteKind>(values.random()() % 4);
      write.path = path();
      if (write.kind != WriteKind::remove) write.data = values.map();
    }
    ReadVersions versions;
    // At most two versions, with paths drawn apart from those of the writes; drawing the same path
    // twice leaves one entry.
    for (auto n = values.random()() % 3; n > 0; --n) versions[path()] = values.integer();
    // The outcome is a text either way: a successful encoding starts with "text ", anything else
    // counts as a failure below. That lets one comparison cover both results and errors.
    const std::string expected = quorvel::testing::encodingOutcome([&] { return treeCommitArgs(writes, versions); });
    ASSERT_EQ(quorvel::testing::encodingOutcome([&] { return encodeCommitArgs(writes, versions); }), expected) << "commit " << i;
    (expected.starts_with("text ") ? written : failed) = true;
  }
  // Without this the loop could pass while testing only one of the two outcomes, for example after
  // a change to the generator's odds.
  EXPECT_TRUE(written && failed) << "the generator should give both commits that encode and ones that fail";
}

// A text that is not UTF-8, in a value, a key or a transform's operand, fails with the same
// type_error as the tree's dump.
TEST(WireCodec, CommitTextsThatAreNotUtf8FailAsTheTreesDumpDoes) {
  const ResourcePath path = ResourcePath::parse("a/b");
  // Four ways to break UTF-8: a two-byte character cut short, a byte that never occurs, an encoded
  // surrogate, and an overlong form of "/". They sit in a value, a key, a transform's operand and
  // a nested list.
  const ValueMap broken[] = {ValueMap{{"name", "caf\xc3"}},
                             ValueMap{{"\xff", 1}},
                             ValueMap{{"tags", arrayUnion({Value("ok"), Value("\xed\xa0\x80")})}},
                             ValueMap{{"m", ValueMap{{"l", ValueArray{Value("\n\xc0\xaf")}}}}}};
  for (const auto& data : broken) {
    const cloud::WriteList writes{{WriteKind::merge, path, data}};
    const std::string expected = quorvel::testing::encodingOutcome([&] { return treeCommitArgs(writes, {{path, 1}}); });
    // Checks the reference first: 316 is the JSON library's error for invalid UTF-8. If the tree
    // encoded the text after all, the comparison below would prove nothing about failures.
    EXPECT_TRUE(expected.starts_with("type_error [json.exception.type_error.316]")) << expected;
    EXPECT_EQ(quorvel::testing::encodingOutcome([&] { return encodeCommitArgs(writes, {{path, 1}}); }), expected);
  }
}

TEST(WireCodec, RefusesEveryShapeItDoesNotExpect) {
  struct Case {
    const char* what;
    const char* writes;
  };
  // Each text parses as JSON, so the refusal has to come from decodeWrites. The large numbers fit
  // an unsigned 64-bit integer but not a signed one: 9223372036854775808 is 2^63, one past the
  // limit, and a plain cast would turn it into a negative number.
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
      {"whole number past 2^63 - 1", R"([{"kind":"set","path":"a/b","data":{"f":{"i":18446744073709551615}}}])"},
      {"time past 2^63 - 1", R"([{"kind":"set","path":"a/b","data":{"f":{"t":9223372036854775808}}}])"},
      {"increment past 2^63 - 1",
       R"([{"kind":"set","path":"a/b","data":{"f":{"x":{"k":"increment","o":[{"i":9223372036854775808}]}}}}])"},
      {"unknown tag", R"([{"kind":"set","path":"a/b","data":{"f":{"q":1}}}])"},
      {"unknown transform", R"([{"kind":"set","path":"a/b","data":{"f":{"x":{"k":"delete","o":[]}}}}])"},
      {"increment of text", R"([{"kind":"set","path":"a/b","data":{"f":{"x":{"k":"increment","o":[{"s":"1"}]}}}}])"},
      {"timestamp with operand", R"([{"kind":"set","path":"a/b","data":{"f":{"x":{"k":"serverTimestamp","o":[{"i":1}]}}}}])"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_THROW(decodeWrites(Json::parse(c.writes)), FormatException);
  }
  // "a/b" names a document, while a query needs a collection.
  EXPECT_THROW(decodeQuery(Json::parse(R"({"collection":"a/b","filters":[],"orderBy":[]})")), FormatException);
  EXPECT_THROW(decodeQuery(Json::parse(R"({"collection":"a","filters":[],"orderBy":[],"limit":-1})")), FormatException);
  EXPECT_THROW(decodeQuery(Json::parse(R"({"collection":"a","filters":[{"field":"f","op":"<","value":{"i":1}}],"orderBy":[]})")),
               FormatException);
  // A transform is fine as a field's value in a write but not as the value a filter compares with.
  EXPECT_THROW(decodeQuery(Json::parse(
                   R"({"collection":"a","filters":[{"field":"f","op":"==","value":{"x":{"k":"serverTimestamp","o":[]}}}],"orderBy":[]})")),
               FormatException);
  EXPECT_THROW(decodeVersions(Json::parse(R"({"a/b":1.5})")), FormatException);
}

}  // namespace
}  // namespace quorvel::cloudserver

/*
 * Holds encodeDocument to the text, or the error, that comes from building a JSON tree with
 * encodeValue and dumping it. Hand-picked cases compare the texts, while seeded random documents
 * and malformed UTF-8 compare outcomes, where success and failure are both strings. Two encoders
 * that change alike would still agree, so a few expected texts are also written out in full.
 */
#include "core/data/firestore/tagged_json_writer.h"
#include "core/data/firestore/value_json.h"
#include "core/errors/exceptions.h"

#include "support/random_values.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

namespace quorvel::cloud {
namespace {

using Json = nlohmann::ordered_json;

// The document as a tree of encoded values, dumped: the text a stored document has always had.
std::string treeDocumentText(const ValueMap& data) {
  // ordered_json keeps keys in insertion order, so the dump follows the order in which the map
  // iterates; a sorting JSON type would give other bytes.
  Json tree = Json::object();
  for (const auto& entry : data) tree[entry.key] = encodeValue(entry.value);
  return tree.dump();
}

// Texts where one character needing a look of its own stands at every place in a plain run.
ValueMap oneSpecialAtEveryPlace() {
  ValueMap data;
  // Quote, backslash, newline and 0x1f have to be escaped; 0x7f and the two- and four-byte UTF-8
  // sequences pass through unchanged.
  for (const char* special : {"\"", "\\", "\n", "\x1f", "\x7f", "\xc3\xa9", "\xf0\x9f\x8d\x95"}) {
    for (std::size_t before = 0; before < 20; ++before) {
      // The filler is 19 bytes long in total: before = 0 puts the special first, before = 19 puts
      // it last, and before = 8 gives eight a's, the special and eleven b's.
      const std::string text = std::string(before, 'a') + special + std::string(19 - before, 'b');
      // Serving as key and value at once, the text takes both paths through the writer. The 7
      // specials at 20 places give 140 distinct keys.
      data.set(text, text);
    }
  }
  return data;
}

std::string allControlCharacters() {
  std::string text;
  // Appending one char at a time keeps the leading NUL, which would end a C string. The result has
  // 33 characters: 0x00 to 0x1f and then 0x7f.
  for (int c = 0; c < 0x20; ++c) text += static_cast<char>(c);
  return text + "\x7f";
}

TEST(TaggedJsonWriter, StoredDocumentsAreTheTreesDumpByteForByte) {
  constexpr auto kMaxInt = std::numeric_limits<std::int64_t>::max();
  constexpr auto kMinInt = std::numeric_limits<std::int64_t>::min();
  constexpr auto kInfinity = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    ValueMap data;
  };
  // Neighbouring values differ in kind more than in content, such as 12 beside 12.0, or 1, "1" and
  // 1.0 in one list, because the stored text must keep the kinds apart. Strings with an inner NUL
  // are given a length, as the literal alone would be cut there.
  const Case cases[] = {
      {"empty document", ValueMap{}},
      {"every kind",
       ValueMap{{"null", nullptr},
                {"yes", true},
                {"no", false},
                {"whole", 12},
                {"real", 12.0},
                {"when", Instant::fromMicrosSinceEpoch(1'767'225'600'123'456)},
                {"text", "Margherita"},
                {"list", ValueArray{Value(1), Value("1"), Value(1.0)}},
                {"map", ValueMap{{"z", 1}, {"a", 2}}}}},
      {"empty list and map", ValueMap{{"list", ValueArray{}}, {"map", ValueMap{}}, {"text", ""}, {"", 0}}},
      {"nesting",
       ValueMap{{"a", ValueArray{Value(ValueArray{}),
                                 Value(ValueArray{Value(ValueMap{{"b", ValueArray{Value(nullptr)}}})}),
                                 Value(ValueMap{{"c", ValueMap{{"d", ValueMap{}}}}})}}}},
      {"reals",
       ValueMap{{"tenth", 0.1},
                {"huge", 1e300},
                {"minusZero", -0.0},
                {"zero", 0.0},
                {"subnormal", 5e-324},
                {"smallestNormal", 2.2250738585072014e-308},
                {"max", std::numeric_limits<double>::max()},
                {"lowest", std::numeric_limits<double>::lowest()},
                {"e21", 1e21},
                {"e16", 1e16},
                {"small", 1e-7},
                {"price", 3.46},
                {"hundred", 100.0},
                {"minusTwelve", -12.0},
                {"third", 1.0 / 3}}},
      {"reals that are not finite",
       ValueMap{{"nan", std::numeric_limits<double>::quiet_NaN()}, {"up", kInfinity}, {"down", -kInfinity}}},
      {"integers and timestamps at their limits",
       ValueMap{{"max", kMaxInt}, {"min", kMinInt}, {"zero", 0}, {"minusOne", -1},
                {"late", Instant::fromMicrosSinceEpoch(kMaxInt)}, {"early", Instant::fromMicrosSinceEpoch(kMinInt)}}},
      {"escapes in keys and texts",
       ValueMap{{"\"quoted\" \\back\\ /slash/", "say \"hi\" \\ /"},
                {allControlCharacters(), allControlCharacters()},
                {std::string("nul\0inside", 10), std::string("\0", 1)},
                {"json inside", R"({"i":1})"}}},
      {"long texts",
       ValueMap{{std::string(40, 'k'), std::string(1000, 'd')}, {"one special anywhere", oneSpecialAtEveryPlace()}}},
      {"non-ASCII keys and texts",
       ValueMap{{"caf\xc3\xa9", "\xc2\xa3" "12 \xe2\x82\xac"},
                {"\xf0\x9f\x8d\x95", "\xf4\x8f\xbf\xbf \xef\xbf\xbf \xed\x9f\xbf \xee\x80\x80"},
                {"mixed", "Cr\xc3\xa8me br\xc3\xbbl\xc3\xa9\x65\n\t\xe2\x80\x94 \xe5\xaf\xbf\xe5\x8f\xb8"}}},
  };
  for (const auto& c : cases) {
    // Adds the case's name to a failure, which would otherwise show two long texts without saying
    // where they came from.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(encodeDocument(c.data), treeDocumentText(c.data));
  }
  // What the escapes look like, spelled out once.
  EXPECT_EQ(encodeDocument(ValueMap{{"k\"\\", std::string("\b\f\n\r\t\x01\x1f\x7f/\xc3\xa9")}}),
            "{\"k\\\"\\\\\":{\"s\":\"\\b\\f\\n\\r\\t\\u0001\\u001f\x7f/\xc3\xa9\"}}");
  // Pins the number format by itself: 12.0 keeps its ".0" so that it stays a real, -0.0 keeps its
  // sign, and 1e300 gains a plus in its exponent.
  EXPECT_EQ(encodeDocument(ValueMap{{"d", -0.0}, {"e", 1e300}, {"f", 5e-324}, {"g", 12.0}}),
            R"({"d":{"d":-0.0},"e":{"d":1e+300},"f":{"d":5e-324},"g":{"d":12.0}})");
}

// Seeded random documents, some with a transform or a text that is not UTF-8: the same text, or
// the same failure, as the tree.
TEST(TaggedJsonWriter, RandomStoredDocumentsMatchTheTree) {
  // Fixed seeds make the documents repeat from run to run, so the index in a failure message leads
  // back to the same document.
  quorvel::testing::RandomValues plain(20261218, {.transforms = false, .invalidUtf8Odds = 0.01});
  quorvel::testing::RandomValues withTransforms(4242, {.transforms = true, .invalidUtf8Odds = 0.01});
  bool written = false;
  bool failed = false;
  for (int i = 0; i < 3000; ++i) {
    // Indexes 0, 4, 8 and so on use the generator with transforms: 750 of the 3000 documents,
    // leaving 2250 to the plain one.
    const ValueMap data = i % 4 == 0 ? withTransforms.map() : plain.map();
    const std::string expected = quorvel::testing::encodingOutcome([&] { return treeDocumentText(data); });
    // ASSERT ends the test at the first difference instead of printing up to 3000 of them.
    ASSERT_EQ(quorvel::testing::encodingOutcome([&] { return encodeDocument(data); }), expected) << "document " << i;
    (expected.starts_with("text ") ? written : failed) = true;
  }
  // Without this check, a generator whose documents all encoded, or all failed, would leave half
  // of the comparison untested unnoticed.
  EXPECT_TRUE(written && failed) << "the generator should give both documents that encode and ones that fail";
}

// Broken UTF-8 anywhere, in a key or a text, fails with nlohmann's type_error 316 naming the same
// byte and index as the tree's dump; a transform is refused first, as building the tree did.
TEST(TaggedJsonWriter, TextsThatAreNotUtf8FailAsTheTreesDumpDoes) {
  // Stray continuations, sequences cut short (at the end and mid-text), overlong forms,
  // surrogates, code points past U+10FFFF and bytes never used.
  const std::string broken[] = {"\x80",
                                "abc\xbf",
                                "\xc3",
                                "caf\xc3",
                                "\xe2\x82",
                                "\xf0\x9f\x8d",
                                "\xc0\xaf",
                                "\xc1\xbf",
                                "\xe0\x80\xaf",
                                "\xed\xa0\x80",
                                "\xed\xbf\xbf",
                                "\xf0\x80\x80\xaf",
                                "\xf4\x90\x80\x80",
                                "\xf5\x80\x80\x80",
                                "\xfe",
                                "\xff",
                                "\n\"\xc3\xa9\xc3(",
                                "\xe2\x82\xac\xe2\x82",
                                std::string(13, 'a') + "\xc3",
                                std::string(16, 'a') + "\xff" + std::string(16, 'b')};
  for (const auto& text : broken) {
    // The broken text is tried as a value, as a key, and deep inside a list after sound text,
    // where output has already been produced before the fault is met.
    const ValueMap placed[] = {ValueMap{{"f", text}}, ValueMap{{text, 1}},
                               ValueMap{{"ok", "fine"}, {"list", ValueArray{Value(1), Value(ValueMap{{"g", text}})}}}};
    for (const auto& data : placed) {
      // PrintToString escapes the raw bytes, so the trace stays readable although the text is not
      // valid UTF-8.
      SCOPED_TRACE(::testing::PrintToString(text));
      const std::string expected = quorvel::testing::encodingOutcome([&] { return treeDocumentText(data); });
      // Checks the reference itself: if the tree accepted the text, two equal successes would
      // satisfy the comparison below.
      EXPECT_TRUE(expected.starts_with("type_error [json.exception.type_error.316]")) << expected;
      EXPECT_EQ(quorvel::testing::encodingOutcome([&] { return encodeDocument(data); }), expected);
    }
  }
  // The bad byte comes before the transform, so an encoder that reported the first fault it met
  // would give type_error 316 here. The tree gives the transform error because encodeValue throws
  // while the tree is built, before dump looks at any UTF-8.
  const ValueMap both{{"name", "\xff"}, {"stamp", FieldValue::serverTimestamp()}};
  EXPECT_EQ(quorvel::testing::encodingOutcome([&] { return encodeDocument(both); }), "ArgumentError a field transform cannot be stored");
  EXPECT_EQ(quorvel::testing::encodingOutcome([&] { return treeDocumentText(both); }), "ArgumentError a field transform cannot be stored");
}

}  // namespace
}  // namespace quorvel::cloud

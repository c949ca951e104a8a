#include "core/data/remote/json_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace quorvel::cloudserver {
namespace {

// Equal as trees: the same types (a whole number is not a real, signed is not unsigned), the
// same keys in the same order, the same values.
bool sameTree(const Json& a, const Json& b) {
  if (a.type() != b.type()) return false;
  if (a.is_object()) {
    if (a.size() != b.size()) return false;
    for (auto x = a.begin(), y = b.begin(); x != a.end(); ++x, ++y)
      if (x.key() != y.key() || !sameTree(x.value(), y.value())) return false;
    return true;
  }
  if (a.is_array()) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!sameTree(a[i], b[i])) return false;
    return true;
  }
  if (a.is_number_float())
    return a.get<double>() == b.get<double>() && std::signbit(a.get<double>()) == std::signbit(b.get<double>());
  return a == b;
}

// What nlohmann's parser makes of the same text, the reference the reader must match.
void expectAsReference(const std::string& text) {
  const Json reference = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  const Json read = readJson(text);
  ASSERT_EQ(read.is_discarded(), reference.is_discarded()) << "text: " << text;
  if (!reference.is_discarded()) EXPECT_TRUE(sameTree(read, reference)) << "text: " << text << "\nread: " << read.dump();
}

TEST(JsonReader, ReadsAndRefusesAsTheReferenceParser) {
  const std::vector<std::string> texts = {
      // Structure and white space
      "{}", "[]", " \t\n\r[1, 2 ,3] \n", "{\"a\":{\"b\":[{}, [], null]}}", "[1,]", "{\"a\":1,}", "{,}", "[,1]",
      "{\"a\" 1}", "{1:2}", "[\"a\":1]", "{\"a\":1 \"b\":2}", "", "  ", "{} {}", "[1]x", "[", "{", "{\"a\"", "{\"a\":",
      "]", "}", ":", ",",
      // A repeated key keeps its first place and takes the last value
      "{\"a\":1,\"a\":2}", "{\"b\":1,\"a\":2,\"b\":[3]}", "{\"b\":{\"x\":1},\"b\":{}}",
      // Literals
      "true", "false", "null", "tru", "nul", "nulll", "True", "[true,false,null]", "truex",
      // Numbers
      "0", "-0", "7", "-7", "1.0", "-0.0", "1E2", "1e+2", "1e-2", "1.5e-7", "01", "-01", "1.", ".5", "-", "+1", "1e",
      "1e+", "0x10", "Infinity", "-Infinity", "NaN", "1e400", "-1e400", "1e-400", "2.2250738585072014e-308",
      "4.9e-324", "1.7976931348623157e308", "1.7976931348623159e308", "18446744073709551615", "18446744073709551616",
      "9223372036854775807", "9223372036854775808", "-9223372036854775808", "-9223372036854775809",
      "123456789012345678901234567890", "0.1", "3.141592653589793238462643383279", "[-0, 0, -0.0]",
      // Texts, escapes and UTF-8
      "\"\"", "\"plain\"", "\"a\\\"b\\\\c\\/d\\b\\f\\n\\r\\t\"", "\"\\u0000\"", "\"\\u00e9\\u00E9\"",
      "\"\\ud83d\\ude00\"", "\"\\uD83D\\uDE00\"", "\"\\ud83d\"", "\"\\ude00\"", "\"\\ud83dx\"", "\"\\ud83d\\u0041\"",
      "\"\\ud83d\\ud83d\"", "\"\\u12\"", "\"\\u12g4\"", "\"\\x\"", "\"\\'\"", "\"abc", "\"ab\\", "\"\xc3\xa9\"",
      "\"\xc0\xaf\"", "\"\xc1\xbf\"", "\"\xe0\x80\xaf\"", "\"\xe0\xa0\x80\"", "\"\xed\x9f\xbf\"", "\"\xed\xa0\x80\"",
      "\"\xef\xbf\xbf\"", "\"\xf0\x8f\xbf\xbf\"", "\"\xf0\x90\x80\x80\"", "\"\xf4\x8f\xbf\xbf\"", "\"\xf4\x90\x80\x80\"",
      "\"\xf5\x80\x80\x80\"", "\"\xff\"", "\"\x80\"", "\"\xc3\"", "\"\xe2\x82\"", "\"\xe2\x82\xac\"", "\"\xf0\x9f\x98\x80\"",
      "\"\x7f\"", "\"\x1f\"", "\"\t\"", "\"\n\"", "\"\xc3\x28\"", "{\"\xc3\xa9\":\"\\u00e9\"}",
      // A byte order mark only at the very start
      "\xEF\xBB\xBF{}", "\xEF\xBB\xBF", "\xEF\xBB{}", " \xEF\xBB\xBF{}", "\xEF\xBB\xBF\xEF\xBB\xBF{}",
      // Bytes where none may be
      std::string("\"a\0b\"", 5), std::string("\0", 1), std::string("[1\0]", 4), "[1]\x01", "\x01[1]",
  };
  for (const auto& text : texts) expectAsReference(text);
}

TEST(JsonReader, RefusesAnythingAfterTheValueEvenBehindANulByte) {
  // The reference parser stops reading at a NUL byte and would take these; nothing may follow.
  for (const auto& text : {std::string("[1]\0", 4), std::string("{} \0junk", 8), std::string("1\0", 2)})
    EXPECT_TRUE(readJson(text).is_discarded()) << text;
}

TEST(JsonReader, NestsToItsBoundAndRefusesDeeperWithoutFailingItsStack) {
  const auto nested = [](int depth) { return std::string(std::size_t(depth), '[') + std::string(std::size_t(depth), ']'); };
  EXPECT_FALSE(readJson(nested(512)).is_discarded());
  EXPECT_TRUE(readJson(nested(513)).is_discarded());
  EXPECT_TRUE(readJson(std::string(1 << 20, '[')).is_discarded());
  EXPECT_TRUE(readJson(std::string(1 << 20, '{')).is_discarded());
}

// A seeded generator of trees of every kind, written out in every form the reference writes
// (compact, indented, every non-ASCII character escaped), then damaged byte by byte.
class RandomTrees {
 public:
  explicit RandomTrees(std::uint32_t seed) : random_(seed) {}

  Json tree(int depth) {
    switch (pick(depth > 3 ? 6 : 8)) {
      case 0: return nullptr;
      case 1: return pick(2) == 0;
      case 2: return std::int64_t(random_()) - std::int64_t(random_()) * 4096;
      case 3: return std::uint64_t(random_()) << 33 | random_();
      case 4: {
        double real = 0;
        do {
          const std::uint64_t bits = std::uint64_t(random_()) << 32 | random_();
          std::memcpy(&real, &bits, sizeof real);
        } while (!std::isfinite(real));
        return pick(2) == 0 ? real : double(pick(1000)) / 8;
      }
      case 5: return text();
      case 6: {
        Json list = Json::array();
        for (int i = pick(5); i > 0; --i) list.push_back(tree(depth + 1));
        return list;
      }
      default: {
        Json map = Json::object();
        for (int i = pick(5); i > 0; --i) map[text()] = tree(depth + 1);
        return map;
      }
    }
  }

  std::string written(const Json& json) {
    switch (pick(3)) {
      case 0: return json.dump();
      case 1: return json.dump(pick(3), ' ');
      default: return json.dump(-1, ' ', /*ensure_ascii=*/true);
    }
  }

  std::string damaged(std::string text) {
    static const std::string bytes = "{}[]\",:\\/ 0123456789.eE+-tfnulu\xc3\xa9\xed\xa0\x80\xf0\x9f";
    for (int edits = 1 + pick(3); edits > 0 && !text.empty(); --edits) {
      const std::size_t at = std::size_t(pick(int(text.size())));
      switch (pick(4)) {
        case 0: text.erase(at, 1); break;
        case 1: text.insert(at, 1, bytes[std::size_t(pick(int(bytes.size())))]); break;
        case 2: text[at] = bytes[std::size_t(pick(int(bytes.size())))]; break;
        default: text.resize(at); break;
      }
    }
    return text;
  }

 private:
  std::mt19937 random_;

  int pick(int below) { return int(random_() % std::uint32_t(below)); }

  std::string text() {
    static const std::vector<std::string> pieces = {"a", "Z", " ", "\"", "\\", "/", "\b", "\n", "\t", std::string(1, '\0'),
                                                    "\x1f", "\x7f", "\xc3\xa9", "\xe2\x82\xac", "\xef\xbf\xbf",
                                                    "\xf0\x9f\x98\x80", "\xf4\x8f\xbf\xbf", "key", "price"};
    std::string made;
    for (int i = pick(6); i > 0; --i) made += pieces[std::size_t(pick(int(pieces.size())))];
    return made;
  }
};

TEST(JsonReader, MatchesTheReferenceOnRandomTreesAndTheirDamagedTexts) {
  RandomTrees random(20261218);
  for (int round = 0; round < 3000; ++round) {
    const Json tree = random.tree(0);
    const std::string text = random.written(tree);
    ASSERT_FALSE(readJson(text).is_discarded()) << text;
    expectAsReference(text);
    for (int damage = 0; damage < 4; ++damage) {
      expectAsReference(random.damaged(text));
      if (HasFatalFailure() || HasNonfatalFailure()) return;
    }
  }
}

}  // namespace
}  // namespace quorvel::cloudserver

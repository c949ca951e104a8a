/*
 * Draws random document values and reduces an encoder's result to a string that can be compared.
 * value() picks a kind and fills it from integer(), real(), text() or map(), and map() calls
 * value() again for its entries; the depth passed along ends that recursion. All draws advance one
 * generator, so repeating a sequence takes the same seed, the same options and the same order of
 * calls.
 */
#include "support/random_values.h"

#include "core/errors/exceptions.h"

#include <nlohmann/json.hpp>

#include <bit>
#include <limits>

namespace quorvel::testing {
namespace {

// Pieces a text is made of: plain letters and runs of them, what JSON escapes, and UTF-8 of
// every length.
constexpr const char* kPieces[] = {
    "a", "Z", "0", " ", "/", "'", "{", "}", ":", ",", "Margherita", "Dish number ",
    "\"", "\\", "\b", "\f", "\n", "\r", "\t", "\x7f",
    "\xc3\xa9",          // é
    "\xc2\xa3",          // £
    "\xe2\x82\xac",      // €
    "\xef\xbf\xbf",      // U+FFFF
    "\xed\x9f\xbf",      // U+D7FF, just below the surrogates
    "\xf0\x9f\x8d\x95",  // a pizza
    "\xf4\x8f\xbf\xbf",  // U+10FFFF
};

// Bytes that break UTF-8 where they stand: stray continuations, leads cut short or never valid,
// overlong forms, surrogates and code points beyond U+10FFFF.
constexpr const char* kBroken[] = {"\x80", "\xbf", "\xc3", "\xe2\x82", "\xf0\x9f\x8d", "\xc0\xaf", "\xc1\xbf",
                                   "\xe0\x80\xaf", "\xed\xa0\x80", "\xf0\x80\x80\xaf", "\xf4\x90\x80\x80",
                                   "\xf5\x80\x80\x80", "\xfe", "\xff"};

}  // namespace

// Joins none to seven pieces, so the text may be empty. About a quarter of them are control
// characters, NUL included, which is why a std::string's length counts here and not a terminator.
std::string RandomValues::text() {
  std::string out;
  const std::size_t pieces = below(8);
  for (std::size_t i = 0; i < pieces; ++i) {
    if (below(4) == 0) out += static_cast<char>(below(0x20));  // any control character
    else out += kPieces[below(std::size(kPieces))];
  }
  // The broken bytes can go in at any byte position, the end included, and so may also split a
  // longer character. With odds of zero nothing is drawn here.
  if (options_.invalidUtf8Odds > 0 && chance(options_.invalidUtf8Odds))
    out.insert(below(out.size() + 1), kBroken[below(std::size(kBroken))]);
  return out;
}

std::int64_t RandomValues::integer() {
  constexpr std::int64_t kEdges[] = {0, -1, 1, std::numeric_limits<std::int64_t>::min(),
                                     std::numeric_limits<std::int64_t>::max()};
  switch (below(3)) {
    case 0: return kEdges[below(std::size(kEdges))];
    // Small numbers from -1000 to 999.
    case 1: return static_cast<std::int64_t>(below(2000)) - 1000;
    // All 64 random bits are reinterpreted as signed, which reaches the whole range.
    default: return static_cast<std::int64_t>(random_());
  }
}

double RandomValues::real() {
  constexpr double kEdges[] = {0.0, -0.0, 0.1, 12.0, 1e300, 5e-324, -1e21, 1e-7,
                               std::numeric_limits<double>::max(), std::numeric_limits<double>::quiet_NaN(),
                               std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
  switch (below(3)) {
    case 0: return kEdges[below(std::size(kEdges))];
    // Runs from -1000.00 to 999.99 in steps of a hundredth. The cast to a signed type comes before
    // the subtraction, as an unsigned value would wrap round below zero.
    case 1: return static_cast<double>(static_cast<std::int64_t>(below(200000)) - 100000) / 100.0;  // prices
    default: return std::bit_cast<double>(random_());
  }
}

cloud::Value RandomValues::value(int depth) {
  // At the depth limit lists and maps are still drawn, but empty. With maxDepth 4, values at
  // depths 0 to 3 may hold others and those at depth 4 may not.
  const bool nest = depth < options_.maxDepth;
  // The tenth kind, a field transform, falls to the default branch and can't come up when
  // transforms are off.
  const std::size_t kinds = options_.transforms ? 10 : 9;
  switch (below(kinds)) {
    case 0: return cloud::Value(nullptr);
    case 1: return cloud::Value(chance(0.5));
    case 2: return cloud::Value(integer());
    case 3: return cloud::Value(real());
    case 4: return cloud::Value(Instant::fromMicrosSinceEpoch(integer()));
    case 5:
    // Two of the numbers give text, so it is twice as likely as any other kind.
    case 6: return cloud::Value(text());
    case 7: {
      cloud::ValueArray elements;
      const std::size_t count = nest ? below(5) : 0;
      for (std::size_t i = 0; i < count; ++i) elements.push_back(value(depth + 1));
      return cloud::Value(std::move(elements));
    }
    case 8: return cloud::Value(nest ? map(depth + 1) : cloud::ValueMap{});
    default: {
      switch (below(4)) {
        case 0: return cloud::FieldValue::serverTimestamp();
        case 1: return chance(0.5) ? cloud::FieldValue::increment(integer()) : cloud::FieldValue::increment(real());
        default: {
          cloud::ValueArray elements;
          const std::size_t count = nest ? below(4) : 0;
          for (std::size_t i = 0; i < count; ++i) elements.push_back(value(depth + 1));
          return chance(0.5) ? cloud::FieldValue::arrayUnion(std::move(elements))
                             : cloud::FieldValue::arrayRemove(std::move(elements));
        }
      }
    }
  }
}

cloud::ValueMap RandomValues::map(int depth) {
  cloud::ValueMap map;
  const std::size_t count = below(6);
  // The depth goes on unchanged, because value() has already added one for the map it asks for.
  // Keys come from text() too, so they can be empty, need escapes or hold broken bytes.
  for (std::size_t i = 0; i < count; ++i) map.set(text(), value(depth));
  return map;
}

// The prefix keeps a failure's message from matching an encoded text with the same words.
// Exceptions of other types pass through to the caller.
std::string encodingOutcome(const std::function<std::string()>& encode) {
  try {
    return "text " + encode();
  } catch (const nlohmann::json::type_error& error) {
    return "type_error " + std::string(error.what());
  } catch (const ArgumentError& error) {
    return "ArgumentError " + std::string(error.what());
  }
}

}  // namespace quorvel::testing

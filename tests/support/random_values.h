#pragma once

// Seeded random document values for comparing encoders: nested maps and lists of every kind,
// texts that need escapes or hold non-ASCII characters, reals from any bit pattern (subnormals,
// NaN, infinities), integers across the whole range. On request, texts now and then hold a byte
// that is not UTF-8, and values a field transform.

#include "core/data/firestore/value.h"

#include <functional>
#include <random>
#include <string>

namespace quorvel::testing {

struct RandomValueOptions {
  bool transforms = false;        // field transforms among the values
  double invalidUtf8Odds = 0.0;   // the chance that a text gets a byte that is not UTF-8
  int maxDepth = 4;               // how deep maps and lists nest
};

class RandomValues {
 public:
  RandomValues(std::uint64_t seed, RandomValueOptions options) : random_(seed), options_(options) {}

  cloud::Value value(int depth = 0);
  cloud::ValueMap map(int depth = 0);
  std::string text();
  std::int64_t integer();
  double real();
  std::mt19937_64& random() { return random_; }

 private:
  std::size_t below(std::size_t bound) { return std::uniform_int_distribution<std::size_t>(0, bound - 1)(random_); }
  bool chance(double odds) { return std::bernoulli_distribution(odds)(random_); }

  std::mt19937_64 random_;
  RandomValueOptions options_;
};

// What an encoder gave, to compare two encoders' outcomes: "text <its text>", or the kind of its
// failure (nlohmann's type_error or an ArgumentError) and the failure's message.
std::string encodingOutcome(const std::function<std::string()>& encode);

}  // namespace quorvel::testing

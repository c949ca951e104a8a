/*
 * Supplies hand-driven streams for tests: Sources keeps the controller behind each stream its
 * factory makes, and Reader stores what its subscription delivers. Their callbacks hold `this`, so
 * a Sources or Reader must stay in place for as long as those callbacks can run.
 */
#pragma once

#include "core/errors/error_types.h"
#include "core/providers/stream.h"

#include <functional>
#include <vector>

namespace quorvel::testing {

inline CaughtError cloudError(const char* code) { return CaughtError::of(CloudException(code, "")); }

// Each listen makes a new source whose controller the test drives.
template <class T>
struct Sources {
  std::vector<StreamController<T>> made;
  std::function<Stream<T>()> factory() {
    return [this] {
      made.emplace_back();
      return made.back().stream();
    };
  }
  // Needs a source to have been made: back() on an empty vector is undefined.
  StreamController<T>& last() { return made.back(); }
};

template <class T>
struct Reader {
  std::vector<T> values;
  std::vector<CaughtError> errors;
  bool done = false;
  StreamSubscription<T> subscription;
  void listen(const Stream<T>& stream) {
    subscription = stream.listen([this](const T& v) { values.push_back(v); },
                                 [this](const CaughtError& e) { errors.push_back(e); }, [this] { done = true; });
  }
};

}  // namespace quorvel::testing

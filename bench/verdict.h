#pragma once

// What a bench's run says as a whole. A figure above its target marks the run, and each bench's
// main returns exitCode(), so a regression fails scripts/bench rather than scrolling past.
//
// With QUORVEL_BENCH_SMOKE=1 set, a bench does its work once at a small size: CI runs every bench
// that way, sanitized, to see that it still builds and runs. Its figures then mean nothing, so
// they never fail the run; only a crash, an exception or a sanitizer report does.

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace bench {

inline bool smoke() {
  static const bool on = [] {
    const char* value = std::getenv("QUORVEL_BENCH_SMOKE");
    return value && *value && std::strcmp(value, "0") != 0;
  }();
  return on;
}

// `full` in a measured run, `small` in a smoke run: for fixtures too big to build once unoptimised.
template <class T>
T sized(T full, T small) {
  return smoke() ? small : full;
}

inline bool& anyAboveTarget() {
  static bool above = false;
  return above;
}

// Whether `figure` is at most `target`; one above it fails the run, except in a smoke run.
inline bool withinTarget(double figure, double target) {
  const bool within = figure <= target;
  if (!within && !smoke()) anyAboveTarget() = true;
  return within;
}

inline int exitCode() {
  if (!anyAboveTarget()) return 0;
  std::printf("a figure is above its target\n");
  std::fflush(stdout);
  return 1;
}

}  // namespace bench

#pragma once

// Baseline and subject measured in alternating rounds of the same run, so that a change in the
// machine's load (other builds, a background job) moves both alike and leaves their ratio alone.
// Each round times a few operations of one side, then of the other (the order swaps every
// round); the figure of each side is the median of its rounds, per operation.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace bench {

struct Side {
  std::string name;
  std::function<void()> run;    // one timed operation
  std::function<void()> after;  // untimed, after each operation (clearing up what it left)
};

struct Figures {
  double baselineMicros = 0;
  double subjectMicros = 0;
  double ratio() const { return baselineMicros > 0 ? subjectMicros / baselineMicros : 0; }
};

inline double medianOf(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Microseconds per operation of `side` over `operations` operations.
inline double timeRound(const Side& side, int operations) {
  using Clock = std::chrono::steady_clock;
  Clock::duration spent{};
  for (int i = 0; i < operations; ++i) {
    const auto start = Clock::now();
    side.run();
    spent += Clock::now() - start;
    if (side.after) side.after();
  }
  return std::chrono::duration<double, std::micro>(spent).count() / operations;
}

// Runs one warm-up round of each side, then `rounds` interleaved rounds, and prints the medians
// with their ratio beside the target (none when `target` is 0).
inline Figures interleave(const std::string& title, const Side& baseline, const Side& subject, int rounds,
                          int operationsPerRound, double target) {
  timeRound(baseline, 1);
  timeRound(subject, 1);
  std::vector<double> baselineRounds, subjectRounds;
  for (int round = 0; round < rounds; ++round) {
    if (round % 2 == 0) {
      baselineRounds.push_back(timeRound(baseline, operationsPerRound));
      subjectRounds.push_back(timeRound(subject, operationsPerRound));
    } else {
      subjectRounds.push_back(timeRound(subject, operationsPerRound));
      baselineRounds.push_back(timeRound(baseline, operationsPerRound));
    }
  }
  Figures figures{medianOf(baselineRounds), medianOf(subjectRounds)};
  std::printf("%s\n  %-48s %12.1f us\n  %-48s %12.1f us\n  ratio %.2fx", title.c_str(), baseline.name.c_str(),
              figures.baselineMicros, subject.name.c_str(), figures.subjectMicros, figures.ratio());
  if (target > 0) {
    std::printf(" (target at most %.2fx)%s", target, figures.ratio() <= target ? "" : "  ABOVE TARGET");
  }
  std::printf("\n");
  std::fflush(stdout);
  return figures;
}

}  // namespace bench

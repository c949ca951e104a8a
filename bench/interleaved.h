#pragma once

// Baseline and subject measured in alternating rounds of the same run, so that a change in the
// machine's load (other builds, a background job) moves both alike and leaves their ratio alone.
// Each round times a few operations of one side, then of the other (the order swaps every
// round); the figure of each side is the median of its rounds, per operation. Wall time is the
// figure; the CPU time of the thread is printed beside it, since a slow disk sync can hide what
// the code itself costs.

#include "verdict.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <malloc.h>
#include <time.h>

namespace bench {

struct Side {
  std::string name;
  std::function<void()> run;    // one timed operation
  std::function<void()> after;  // untimed, after each operation (clearing up what it left)
};

struct Figures {
  double baselineMicros = 0;
  double subjectMicros = 0;
  double baselineCpuMicros = 0;
  double subjectCpuMicros = 0;
  double ratio() const { return baselineMicros > 0 ? subjectMicros / baselineMicros : 0; }
  double cpuRatio() const { return baselineCpuMicros > 0 ? subjectCpuMicros / baselineCpuMicros : 0; }
};

inline double medianOf(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

inline double threadCpuMicros() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) * 1e6 + double(now.tv_nsec) / 1e3;
}

struct Round {
  double micros = 0;     // wall time per operation
  double cpuMicros = 0;  // this thread's CPU time per operation
};

inline Round timeRound(const Side& side, int operations) {
  using Clock = std::chrono::steady_clock;
  Clock::duration spent{};
  double cpu = 0;
  for (int i = 0; i < operations; ++i) {
    const double cpuStart = threadCpuMicros();
    const auto start = Clock::now();
    side.run();
    spent += Clock::now() - start;
    cpu += threadCpuMicros() - cpuStart;
    if (side.after) side.after();
  }
  return {std::chrono::duration<double, std::micro>(spent).count() / operations, cpu / operations};
}

// The allocator keeps what is freed, up to far more than any bench holds. By default glibc hands
// large freed blocks (a window's frame, a grabbed image) back to the system and faults them in
// again on the next allocation: that cost fell on whichever side happened to allocate next, and it
// moved a side's figure by half from one run to the next. Set once, before the first measurement.
inline void keepFreedMemory() {
  static const bool kept = mallopt(M_MMAP_THRESHOLD, 32 << 20) && mallopt(M_TRIM_THRESHOLD, 1 << 30);
  if (!kept && !smoke()) std::printf("the allocator would not keep freed memory; figures may swing from run to run\n");
}

// Runs one warm-up round of each side, then `rounds` interleaved rounds, and prints the medians
// with their ratio beside the target (none when `target` is 0); a ratio above it fails the run.
// A smoke run does one operation of each side and judges nothing.
inline Figures interleave(const std::string& title, const Side& baseline, const Side& subject, int rounds,
                          int operationsPerRound, double target) {
  keepFreedMemory();
  if (smoke()) {
    rounds = 1;
    operationsPerRound = 1;
  } else {
    timeRound(baseline, 1);
    timeRound(subject, 1);
  }
  std::vector<Round> baselineRounds, subjectRounds;
  for (int round = 0; round < rounds; ++round) {
    if (round % 2 == 0) {
      baselineRounds.push_back(timeRound(baseline, operationsPerRound));
      subjectRounds.push_back(timeRound(subject, operationsPerRound));
    } else {
      subjectRounds.push_back(timeRound(subject, operationsPerRound));
      baselineRounds.push_back(timeRound(baseline, operationsPerRound));
    }
  }
  const auto median = [](const std::vector<Round>& measured, double Round::*field) {
    std::vector<double> values;
    for (const auto& round : measured) values.push_back(round.*field);
    return medianOf(values);
  };
  Figures figures{median(baselineRounds, &Round::micros), median(subjectRounds, &Round::micros),
                  median(baselineRounds, &Round::cpuMicros), median(subjectRounds, &Round::cpuMicros)};
  std::printf("%s\n  %-48s %12.1f us  (CPU %9.1f us)\n  %-48s %12.1f us  (CPU %9.1f us)\n  ratio %.2fx", title.c_str(),
              baseline.name.c_str(), figures.baselineMicros, figures.baselineCpuMicros, subject.name.c_str(),
              figures.subjectMicros, figures.subjectCpuMicros, figures.ratio());
  if (target > 0 && !smoke()) {
    std::printf(" (target at most %.2fx)%s", target, withinTarget(figures.ratio(), target) ? "" : "  ABOVE TARGET");
  }
  std::printf(", CPU ratio %.2fx\n", figures.cpuRatio());
  std::fflush(stdout);
  return figures;
}

}  // namespace bench

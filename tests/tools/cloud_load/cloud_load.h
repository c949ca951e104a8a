#pragma once

// A load run against quorvel-cloud: the cluster started, restaurants made, devices listening,
// writes at the plan's rate, then the figures: commit and fan-out times, the servers' CPU and
// memory, and every acknowledged write looked for in the database.

#include "load_plan.h"

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <vector>

namespace quorvel::load {

struct Spread {
  double p50 = 0, p99 = 0, max = 0;
  std::size_t count = 0;
  static Spread of(std::vector<double> values);
};

// A device that was the last to hold some write more than a second after it was sent.
struct LateDevice {
  int device = 0;
  int lateWrites = 0;
  double worstMs = 0;
  int connects = 0;
  double longestSilenceMs = 0;  // between two snapshots while listening
  double silenceEndedAtS = 0;   // seconds into the writing
};

struct LoadReport {
  std::int64_t writes = 0;
  std::int64_t acknowledged = 0;
  std::int64_t refused = 0;
  std::int64_t unanswered = 0;
  std::int64_t sentAgain = 0;  // commits sent once more after a lost answer
  Spread commitMs;
  // From a write's sending to the last of its restaurant's devices holding it.
  Spread fanOutMs;
  std::int64_t heardByAll = 0;
  int devices = 0;
  int devicesListening = 0;
  // Devices whose latest snapshot shows their restaurant's tables as the database ends.
  int devicesUpToDate = 0;
  int listenRefusals = 0;
  Spread outageMs;  // a lost connection to listening again
  // Of one core, over the writing time; none when an instance was killed (its count starts again).
  std::optional<double> serverCpuPercent;
  double toolCpuPercent = 0;
  double rssStartMiB = 0, rssWarmMiB = 0, rssEndMiB = 0, rssPeakMiB = 0;
  std::int64_t foundInDatabase = 0;
  std::int64_t lostAcknowledged = 0;
  std::int64_t appliedTwice = 0;
  // Acknowledged writes no device saw on their own (the next commit to the table came in the
  // same snapshot), of them those heard by every device more than a second after they were sent.
  std::int64_t unseenWrites = 0, lateUnseenWrites = 0;
  std::vector<LateDevice> lateDevices;  // the latest first
  // With hostile clients: "GET /health" asked once a second, and the most connections one
  // hostile address held open at once without signing in.
  int healthAsked = 0, healthAnswered = 0;
  double healthSlowestMs = 0;
  int mostSlotsHeldByOneAddress = 0;
};

// Throws std::runtime_error when the cluster or the restaurants cannot be set up.
LoadReport runLoad(const LoadPlan& plan, std::ostream& progress);
void printReport(const LoadPlan& plan, const LoadReport& report, std::ostream& out);

}  // namespace quorvel::load

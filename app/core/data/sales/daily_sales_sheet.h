#pragma once

#include "core/platform/downloads_sink_io.h"

#include <QString>

#include <string>

namespace quorvel {

class RunningEnvironment;

// One business day's CSV sheet of one sales file.
struct DailySalesSheet {
  std::string dayId;
  std::string text;
  std::string chainId;
  bool training = false;

  // "2026-01-05-sales-3fa85c1d.csv", with "TRAINING-" in front for the training file.
  QString fileName() const;
  // Below Documents: "Quorvel Sales Data/2026/01 January" (or under "Quorvel Sales Data/TRAINING").
  // Both re-check the day id and the chain id and throw ArgumentError unless they are a real
  // YYYY-MM-DD date and 8 lower-case hex digits: they become a path.
  QString folder(const RunningEnvironment& running) const;
  // The sheet as a file for the Documents writer: its folder, its name and its text, byte-order
  // mark included.
  ExportFile exportFile(const RunningEnvironment& running) const;

  bool operator==(const DailySalesSheet&) const = default;
};

}  // namespace quorvel

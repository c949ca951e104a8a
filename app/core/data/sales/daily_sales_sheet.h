#pragma once

#include <string>

namespace quorvel {

// One business day's CSV sheet of one sales file.
struct DailySalesSheet {
  std::string dayId;
  std::string text;
  std::string chainId;
  bool training = false;

  bool operator==(const DailySalesSheet&) const = default;
};

}  // namespace quorvel

#pragma once

#include "core/platform/instant.h"

#include <optional>
#include <string>
#include <vector>

namespace quorvel {

// When the sales file was last exported, and which business days changed since.
struct RecordsExportStatus {
  std::optional<Instant> lastExportAt;
  std::vector<std::string> changedDays;

  bool operator==(const RecordsExportStatus&) const = default;
};

}  // namespace quorvel

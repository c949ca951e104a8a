#pragma once

#include "core/data/sales/daily_sales_sheet.h"

#include <cstdint>
#include <vector>

namespace quorvel {

// The sheets of one export, in ascending day order, and the file's highest seq when it was built.
struct RecordsExport {
  bool training = false;
  std::vector<DailySalesSheet> sheets;
  std::int64_t eventCount = 0;

  bool operator==(const RecordsExport&) const = default;
};

}  // namespace quorvel

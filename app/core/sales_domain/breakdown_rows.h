#pragma once

#include "core/sales_domain/charge_breakdown.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quorvel {

enum class BreakdownRowKind { subtotal, discount, tax, delivery, bags, total };

// "subtotal", "discount", ...: the kind's name, as lists key their rows by it.
const char* breakdownKindName(BreakdownRowKind kind);

// One labelled line of a charge breakdown, as receipts and on-screen breakdowns show it.
struct BreakdownRow {
  BreakdownRowKind kind = BreakdownRowKind::subtotal;
  std::string label;
  std::int64_t pence = 0;  // the discount row holds the discount as a positive number
  bool negative = false;   // only the discount row, shown with a leading minus

  // "BreakdownRow(discount, "Discount (10%)", -150 p)"
  std::string debugText() const;

  bool operator==(const BreakdownRow&) const = default;
};

class BreakdownLabels {
 public:
  BreakdownLabels() = delete;
  static std::string bags(std::int64_t count);  // "Bags x3"
  static std::string tax(double rate);          // "Tax (20%)"
  static std::string discount(double percent);  // "Discount (10%)"
};

// Subtotal, then discount, tax, delivery and bags when they apply, then total.
std::vector<BreakdownRow> breakdownRows(const ChargeBreakdown& breakdown, std::int64_t bagCount);

}  // namespace quorvel

template <>
struct std::hash<quorvel::BreakdownRow> {
  std::size_t operator()(const quorvel::BreakdownRow& row) const noexcept;
};

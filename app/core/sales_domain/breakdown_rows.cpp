/*
 * Turns a computed charge breakdown into the labelled lines to display, in a fixed order. The
 * amounts are taken over as they are; only the labels are formed here, with the percent
 * formatters. A breakdown with no discount, tax or fees gives just two rows, subtotal and total.
 */
#include "core/sales_domain/breakdown_rows.h"

#include "core/format/percent_format.h"

#include <array>

namespace quorvel {
namespace {

// Indexed by the enum's value, so the order and number of names must follow BreakdownRowKind.
constexpr std::array<const char*, 6> kKindNames{"subtotal", "discount", "tax", "delivery", "bags", "total"};

}  // namespace

const char* breakdownKindName(BreakdownRowKind kind) { return kKindNames[std::size_t(kind)]; }

std::string BreakdownRow::debugText() const {
  return std::string("BreakdownRow(") + breakdownKindName(kind) + ", \"" + label + "\", " + (negative ? "-" : "") +
         std::to_string(pence) + " p)";
}

std::string BreakdownLabels::bags(std::int64_t count) { return "Bags x" + std::to_string(count); }

std::string BreakdownLabels::tax(double rate) { return "Tax (" + formatRatePercent(rate).toStdString() + ")"; }

std::string BreakdownLabels::discount(double percent) {
  return "Discount (" + formatPercent(percent).toStdString() + ")";
}

// bagCount only feeds the bags label; the charge itself comes from the breakdown.
std::vector<BreakdownRow> breakdownRows(const ChargeBreakdown& breakdown, std::int64_t bagCount) {
  std::vector<BreakdownRow> rows;
  rows.push_back({BreakdownRowKind::subtotal, "Subtotal", breakdown.subtotalPence, false});
  // Discount and tax are chosen by their rate, not their amount, so 10% off a subtotal of 0 still
  // gives a discount row of 0 pence. Delivery and bags are chosen by amount.
  if (breakdown.discountPercent > 0) {
    rows.push_back({BreakdownRowKind::discount, BreakdownLabels::discount(breakdown.discountPercent), breakdown.discountPence, true});
  }
  if (breakdown.taxRate > 0) {
    rows.push_back({BreakdownRowKind::tax, BreakdownLabels::tax(breakdown.taxRate), breakdown.taxPence, false});
  }
  if (breakdown.deliveryFeePence > 0) {
    rows.push_back({BreakdownRowKind::delivery, "Delivery", breakdown.deliveryFeePence, false});
  }
  if (breakdown.bagFeePence > 0) {
    rows.push_back({BreakdownRowKind::bags, BreakdownLabels::bags(bagCount), breakdown.bagFeePence, false});
  }
  rows.push_back({BreakdownRowKind::total, "Total", breakdown.totalPence(), false});
  return rows;
}

}  // namespace quorvel

// Mixes in the same four fields that operator== compares, so equal rows hash equally; a field
// added to the row should be considered here as well.
std::size_t std::hash<quorvel::BreakdownRow>::operator()(const quorvel::BreakdownRow& row) const noexcept {
  std::size_t seed = std::hash<int>()(int(row.kind));
  const auto combine = [&seed](std::size_t value) { seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); };
  combine(std::hash<std::string>()(row.label));
  combine(std::hash<std::int64_t>()(row.pence));
  combine(std::hash<bool>()(row.negative));
  return seed;
}

#pragma once

#include <cstdint>

namespace quorvel {

// How a total is formed: subtotal less a percent discount, tax on the discounted subtotal, plus a
// delivery fee and a bag charge. Whole pence throughout; there is no service charge or rounding
// of cash.
struct ChargeBreakdown {
  std::int64_t subtotalPence = 0;
  std::int64_t discountPence = 0;  // positive for a discount
  std::int64_t taxPence = 0;
  std::int64_t deliveryFeePence = 0;
  std::int64_t bagFeePence = 0;  // the whole bag charge
  double discountPercent = 0;    // 10 means ten percent
  double taxRate = 0;            // 0.2 means twenty percent

  struct Inputs {
    double subtotal = 0;
    double discountPercent = 0;
    double taxRate = 0;
    double bagFee = 0;  // the whole bag charge, not per bag
    double deliveryFee = 0;
  };
  // The amounts of a stored bill (a bill never carries a delivery fee).
  struct Stored {
    double subtotal = 0;
    double discountAmount = 0;
    double discountPercent = 0;
    double taxAmount = 0;
    double taxRate = 0;
    double bagFee = 0;
    double total = 0;
  };

  static ChargeBreakdown compute(const Inputs& inputs);
  // Rebuilds the breakdown of a stored bill; a total that does not re-add is a StoredFormatException.
  static ChargeBreakdown stored(const Stored& stored);
  // The whole bag charge for `count` bags; a negative count or fee counts as 0.
  static double bagFeeFor(std::int64_t count, double feePerBag);

  double subtotal() const { return double(subtotalPence) / 100.0; }
  double discountAmount() const { return double(discountPence) / 100.0; }
  double taxAmount() const { return double(taxPence) / 100.0; }
  double bagFee() const { return double(bagFeePence) / 100.0; }
  double total() const { return double(totalPence()) / 100.0; }
  std::int64_t totalPence() const;

  bool operator==(const ChargeBreakdown&) const = default;
};

}  // namespace quorvel

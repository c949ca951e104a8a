/*
 * Forms a total from its parts in whole pence, either by computing the parts from rates or by
 * taking over the stored amounts. Both ways end in totalPence, which adds the parts up and checks
 * the range; compute calls it to fail early, stored to compare it with the recorded total.
 */
#include "core/sales_domain/charge_breakdown.h"

#include "core/format/money.h"
#include "core/sales_domain/stored_record_errors.h"

#include <nlohmann/json.hpp>

namespace quorvel {
namespace {

// A decimal in its shortest form, with ".0" when whole (12.0, 12.5).
std::string shortestDecimal(double value) { return nlohmann::json(value).dump(); }

}  // namespace

ChargeBreakdown ChargeBreakdown::compute(const Inputs& inputs) {
  ChargeBreakdown result;
  result.subtotalPence = Money::pence(inputs.subtotal);
  result.discountPence = Money::percentOf(result.subtotalPence, inputs.discountPercent);
  // Tax needs the discount worked out first. A subtotal of 10.00 with 10 percent off and a rate of
  // 0.2 gives 1000, 100 and 180 pence, a total of 1080 without fees.
  result.taxPence = Money::rateOf(result.subtotalPence - result.discountPence, inputs.taxRate);
  result.deliveryFeePence = inputs.deliveryFee >= 0 ? Money::pence(inputs.deliveryFee) : 0;
  result.bagFeePence = inputs.bagFee >= 0 ? Money::pence(inputs.bagFee) : 0;
  result.discountPercent = inputs.discountPercent;
  result.taxRate = inputs.taxRate;
  result.totalPence();  // refuses a total beyond the money range here, not later on a receipt
  return result;
}

// The stored discount and tax are kept, not worked out again from their rates; the rates are only
// carried along.
ChargeBreakdown ChargeBreakdown::stored(const Stored& stored) {
  ChargeBreakdown result;
  result.subtotalPence = Money::pence(stored.subtotal);
  result.discountPence = Money::pence(stored.discountAmount);
  result.taxPence = Money::pence(stored.taxAmount);
  result.bagFeePence = Money::pence(stored.bagFee);
  result.deliveryFeePence = 0;
  result.discountPercent = stored.discountPercent;
  result.taxRate = stored.taxRate;
  const std::int64_t storedTotalPence = Money::pence(stored.total);
  // Compared in whole pence, so tiny differences between decimals do not count as a mismatch.
  if (storedTotalPence != result.totalPence()) {
    throw StoredFormatException("total: stored " + shortestDecimal(double(storedTotalPence) / 100.0) +
                                    " but subtotal, discountAmount, taxAmount, deliveryFee and bagFee re-add to " +
                                    shortestDecimal(result.total()),
                                nlohmann::ordered_json(stored.total));
  }
  return result;
}

double ChargeBreakdown::bagFeeFor(std::int64_t count, double feePerBag) {
  return double(Money::timesPence(count < 0 ? 0 : count, feePerBag < 0 ? 0 : feePerBag)) / 100.0;
}

std::int64_t ChargeBreakdown::totalPence() const {
  // Added in 128 bits so that the sum cannot overflow before its range is checked.
  return Money::checkedPence(__int128(subtotalPence) + taxPence + deliveryFeePence + bagFeePence - discountPence);
}

}  // namespace quorvel

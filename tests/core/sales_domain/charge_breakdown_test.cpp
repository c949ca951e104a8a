/*
 * Checks the arithmetic behind a charge, both computed from inputs and rebuilt from a stored
 * record. Computing rounds each part to whole pence and adds the rounded parts; rebuilding takes
 * the stored parts and refuses them if they do not add up to the stored total.
 */
#include "core/errors/exceptions.h"
#include "core/sales_domain/charge_breakdown.h"
#include "core/sales_domain/stored_record_errors.h"
#include "throws_message.h"

#include <gtest/gtest.h>

using namespace quorvel;

TEST(ChargeBreakdown, ComputesFromInputs) {
  const struct {
    const char* name;
    // Tax comes after the discount and leaves the fees out: 1000 less 100 is 900, 20% of that is
    // 180, and with 250 and 30 the total is 1360.
    ChargeBreakdown::Inputs inputs;
    std::int64_t subtotal, discount, tax, delivery, bags, total;
  } cases[] = {
      {"worked example", {.subtotal = 19.99, .discountPercent = 15, .taxRate = 0.2}, 1999, 300, 340, 0, 0, 2039},
      {"tax falls on the discounted subtotal, never on fees",
       {.subtotal = 10, .discountPercent = 10, .taxRate = 0.2, .bagFee = 0.3, .deliveryFee = 2.5},
       1000, 100, 180, 250, 30, 1360},
      {"full discount leaves only the fees",
       {.subtotal = 42.5, .discountPercent = 100, .taxRate = 0.2, .bagFee = 0.1, .deliveryFee = 3},
       4250, 4250, 0, 300, 10, 310},
      {"negative fees count as 0", {.subtotal = 5, .bagFee = -1, .deliveryFee = -2}, 500, 0, 0, 0, 0, 500},
      {"a tiny discount rounds to nothing", {.subtotal = 0.04, .discountPercent = 1}, 4, 0, 0, 0, 0, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ChargeBreakdown b = ChargeBreakdown::compute(c.inputs);
    EXPECT_EQ(b.subtotalPence, c.subtotal);
    EXPECT_EQ(b.discountPence, c.discount);
    EXPECT_EQ(b.taxPence, c.tax);
    EXPECT_EQ(b.deliveryFeePence, c.delivery);
    EXPECT_EQ(b.bagFeePence, c.bags);
    EXPECT_EQ(b.totalPence(), c.total);
    EXPECT_EQ(b.total(), double(c.total) / 100);
    // The percentage and rate are kept as given, even when the amount they lead to rounds to 0.
    EXPECT_EQ(b.discountPercent, c.inputs.discountPercent);
    EXPECT_EQ(b.taxRate, c.inputs.taxRate);
  }
}

TEST(ChargeBreakdown, StoredRebuildsAndChecksTheTotal) {
  // 1999 - 300 + 340 + 20 = 2059 matches the stored total. The delivery fee is left out and counts
  // as 0.
  const ChargeBreakdown b = ChargeBreakdown::stored({.subtotal = 19.99, .discountAmount = 3, .discountPercent = 15,
                                                     .taxAmount = 3.4, .taxRate = 0.2, .bagFee = 0.2, .total = 20.59});
  EXPECT_EQ(b.totalPence(), 2059);
  EXPECT_EQ(b.deliveryFeePence, 0);

  // A single penny is enough to refuse: 10 + 2 gives 12.00, not 12.01. Whole amounts appear in the
  // message with ".0".
  const struct {
    ChargeBreakdown::Stored stored;
    const char* message;
  } refusals[] = {
      {{.subtotal = 10, .taxAmount = 2, .total = 12.01},
       "total: stored 12.01 but subtotal, discountAmount, taxAmount, deliveryFee and bagFee re-add to 12.0"},
      {{.subtotal = 12.5, .total = 12},
       "total: stored 12.0 but subtotal, discountAmount, taxAmount, deliveryFee and bagFee re-add to 12.5"},
  };
  for (const auto& r : refusals) {
    expectThrowsMessage<StoredFormatException>([&] { ChargeBreakdown::stored(r.stored); }, r.message);
  }
  try {
    ChargeBreakdown::stored({.subtotal = 1, .total = 2});
  } catch (const StoredFormatException& e) {
    // The exception carries the stored total as its source, not the sum worked out from the parts.
    EXPECT_EQ(e.source().dump(), "2.0");
  }
}

TEST(ChargeBreakdown, BagFeeFor) {
  // An exact comparison works because the fee is rounded: 3 * 0.05 in doubles is slightly more
  // than 0.15. A negative count or price gives 0.
  EXPECT_EQ(ChargeBreakdown::bagFeeFor(3, 0.05), 0.15);
  EXPECT_EQ(ChargeBreakdown::bagFeeFor(-1, 0.5), 0.0);
  EXPECT_EQ(ChargeBreakdown::bagFeeFor(2, -1), 0.0);
  EXPECT_EQ(ChargeBreakdown::bagFeeFor(0, 0.1), 0.0);
}

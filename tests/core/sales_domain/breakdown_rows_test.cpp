/*
 * Checks which rows a charge breakdown turns into, in what order and with what labels, by
 * computing a breakdown from inputs and comparing the debug text of its rows. Subtotal and total
 * are always expected; the rows between depend on the discount, rate, fees and bag count. A second
 * test covers equality, hashing and the percentage labels.
 */
#include "core/sales_domain/breakdown_rows.h"

#include <gtest/gtest.h>

#include <unordered_set>

using namespace quorvel;

namespace {

std::vector<std::string> debugTexts(const std::vector<BreakdownRow>& rows) {
  std::vector<std::string> texts;
  for (const BreakdownRow& row : rows) texts.push_back(row.debugText());
  return texts;
}

}  // namespace

TEST(BreakdownRows, RowsFollowTheCharges) {
  const struct {
    const char* name;
    // Amounts go in as pounds and come out as pence. In "everything", 15% of 1999 is 299.85, so
    // 300 comes off; 20% of 1699 is 339.8, so tax is 340; with 250 delivery and 30 for bags the
    // total is 2319.
    ChargeBreakdown::Inputs inputs;
    // Used for the label: bagFee is already the fee for all bags, so three bags at 0.3 show 30 p,
    // not 90 p.
    std::int64_t bags;
    // The "-0 p" row shows that the minus sign is printed apart from the amount, since an integer
    // zero has no sign.
    std::vector<std::string> rows;
  } cases[] = {
      {"no discount, tax or fees", {.subtotal = 12}, 0,
       {R"r(BreakdownRow(subtotal, "Subtotal", 1200 p))r", R"r(BreakdownRow(total, "Total", 1200 p))r"}},
      {"everything", {.subtotal = 19.99, .discountPercent = 15, .taxRate = 0.2, .bagFee = 0.3, .deliveryFee = 2.5}, 3,
       {R"r(BreakdownRow(subtotal, "Subtotal", 1999 p))r", R"r(BreakdownRow(discount, "Discount (15%)", -300 p))r",
        R"r(BreakdownRow(tax, "Tax (20%)", 340 p))r", R"r(BreakdownRow(delivery, "Delivery", 250 p))r",
        R"r(BreakdownRow(bags, "Bags x3", 30 p))r", R"r(BreakdownRow(total, "Total", 2319 p))r"}},
      {"a discount and a rate show even when they round to nothing", {.subtotal = 0.04, .discountPercent = 1, .taxRate = 0.125}, 0,
       {R"r(BreakdownRow(subtotal, "Subtotal", 4 p))r", R"r(BreakdownRow(discount, "Discount (1%)", -0 p))r",
        R"r(BreakdownRow(tax, "Tax (12.5%)", 1 p))r", R"r(BreakdownRow(total, "Total", 5 p))r"}},
      {"full discount", {.subtotal = 8, .discountPercent = 100, .taxRate = 0.2, .bagFee = 0.1}, 1,
       {R"r(BreakdownRow(subtotal, "Subtotal", 800 p))r", R"r(BreakdownRow(discount, "Discount (100%)", -800 p))r",
        R"r(BreakdownRow(tax, "Tax (20%)", 0 p))r", R"r(BreakdownRow(bags, "Bags x1", 10 p))r",
        R"r(BreakdownRow(total, "Total", 10 p))r"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(debugTexts(breakdownRows(ChargeBreakdown::compute(c.inputs), c.bags)), c.rows) << c.name;
  }
}

TEST(BreakdownRows, ValueEqualityAndHashCoverEveryField) {
  const BreakdownRow row{BreakdownRowKind::discount, "Discount (10%)", 150, true};
  std::unordered_set<BreakdownRow> seen{row};
  EXPECT_TRUE(seen.contains(BreakdownRow{BreakdownRowKind::discount, "Discount (10%)", 150, true}));
  // Each of these differs from row in exactly one field, so leaving any field out of the
  // comparison would fail one of them.
  for (const BreakdownRow& other : {BreakdownRow{BreakdownRowKind::tax, "Discount (10%)", 150, true},
                                    BreakdownRow{BreakdownRowKind::discount, "Discount (5%)", 150, true},
                                    BreakdownRow{BreakdownRowKind::discount, "Discount (10%)", 151, true},
                                    BreakdownRow{BreakdownRowKind::discount, "Discount (10%)", 150, false}}) {
    EXPECT_NE(other, row);
  }
  EXPECT_EQ(BreakdownLabels::tax(0.175), "Tax (17.5%)");
  EXPECT_EQ(BreakdownLabels::discount(12.5), "Discount (12.5%)");
}

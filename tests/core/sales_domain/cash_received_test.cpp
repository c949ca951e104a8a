/*
 * Follows cash from the typed text to the stored value: parsing into pence, the message shown
 * under the field, the change or shortfall, the suggested amounts and what is stamped on a
 * payment.
 */
#include "core/sales_domain/cash_balance.h"
#include "core/sales_domain/cash_received.h"

#include <gtest/gtest.h>

using namespace quorvel;

TEST(CashReceived, ParsesWhatWasTyped) {
  // A comma works as the decimal point, and half a penny rounds up: 0.005 becomes 1. The limit of
  // 9,000,000,000 pounds is itself accepted, one penny more is not. Blank text is "nothing
  // received", distinct from a typed 0.
  const struct {
    const char* text;
    CashReceived received;
  } cases[] = {
      {"", NoCashReceived{}},
      {" ", NoCashReceived{}},
      {"12,5", CashReceivedAmount{1250}},
      {" 20 ", CashReceivedAmount{2000}},
      {"0", CashReceivedAmount{0}},
      {"0.005", CashReceivedAmount{1}},
      {"9000000000", CashReceivedAmount{900'000'000'000}},
      {"9000000000.01", InvalidCashReceived{}},
      {"-1", InvalidCashReceived{}},
      {"abc", InvalidCashReceived{}},
      {"1e999", InvalidCashReceived{}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parseCashReceived(QString::fromUtf8(c.text)), c.received) << c.text;
  }
  EXPECT_EQ(cashReceivedPenceOf("12,5"), 1250);
  EXPECT_EQ(cashReceivedPenceOf(""), std::nullopt);
  EXPECT_EQ(cashReceivedPenceOf("abc"), std::nullopt);
}

TEST(CashReceived, FieldProblems) {
  // Blank text is no problem even with 1000 due, but a typed 0 is short by the whole amount.
  // Invalid text is reported even when nothing is due.
  const struct {
    const char* text;
    std::int64_t due;
    std::optional<QString> problem;
  } cases[] = {
      {"", 1000, std::nullopt},
      {"10", 1000, std::nullopt},
      {"50", 1000, std::nullopt},
      {"7.50", 1000, QString::fromUtf8("Short by \u00A32.50")},
      {"0", 123456, QString::fromUtf8("Short by \u00A31,234.56")},
      {"abc", 1000, QStringLiteral("Enter a price of 0 or more.")},
      {"-5", 0, QStringLiteral("Enter a price of 0 or more.")},
      {"99999999999", 1000, QStringLiteral("Enter a price of at most 9,000,000,000.")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cashReceivedProblem(QString::fromUtf8("\u00A3"), QString::fromUtf8(c.text), c.due), c.problem) << c.text;
  }
}

TEST(CashReceived, BalanceAndQuickAmounts) {
  EXPECT_EQ(cashBalanceOf(1000, 1000), CashBalance(CashChange{0}));
  EXPECT_EQ(cashBalanceOf(999, 1000), CashBalance(CashShort{1}));
  EXPECT_EQ(cashBalanceOf(2000, 1250), CashBalance(CashChange{750}));

  // The rows fit the next multiples of 500, 1000, 2000 and 5000 strictly above the amount due,
  // without repeats and cut to three. For 4500 these are 5000, 5000, 6000 and 5000, which leaves
  // two.
  const struct {
    std::int64_t due;
    std::vector<std::int64_t> amounts;
  } cases[] = {
      {1234, {1500, 2000, 5000}}, {0, {500, 1000, 2000}},     {4500, {5000, 6000}},
      {5000, {5500, 6000, 10000}}, {1000, {1500, 2000, 5000}}, {10001, {10500, 11000, 12000}},
  };
  for (const auto& c : cases) EXPECT_EQ(quickCashAmountsPence(c.due), c.amounts) << c.due;
}

TEST(CashReceived, NothingReceivedIsStampedAsNoCash) {
  EXPECT_EQ(stampedCashReceivedPence(PaymentMethod::cash, 2000), 2000);
  // A zero is stored as no value, the same as when nothing was entered, and a card payment drops
  // the amount altogether.
  EXPECT_EQ(stampedCashReceivedPence(PaymentMethod::cash, 0), std::nullopt);
  EXPECT_EQ(stampedCashReceivedPence(PaymentMethod::cash, std::nullopt), std::nullopt);
  EXPECT_EQ(stampedCashReceivedPence(PaymentMethod::card, 2000), std::nullopt);
}

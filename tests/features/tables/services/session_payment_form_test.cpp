/*
 * Sets the payment form's public fields, as a dialog would, and checks what complete() hands back:
 * a toast, a request to show the discount field, or a payment result. The first test covers the
 * discount and its limit, the second the method, bags and cash. No providers or windows are
 * involved, so each expectation depends only on the constructor's arguments and the fields set
 * before the call.
 */
#include "features/tables/services/session_payment_form.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

BusinessSettings settingsWithBags(double feePerBag) {
  BusinessSettings settings;
  settings.currencyCode = "GBP";
  settings.currencySymbol = "\u00A3";
  settings.bagFeePerBag = feePerBag;
  return settings;
}

// Flattens the three outcomes into one string so a case table can compare them. The angle brackets
// keep the two outcomes without text apart from real toast wording.
QString toastOf(const SessionPaymentForm::Completion& completion) {
  if (const auto* toast = std::get_if<SessionPaymentForm::Toast>(&completion)) return toast->text;
  if (std::holds_alternative<SessionPaymentForm::ShowDiscountField>(completion)) return QStringLiteral("<discount field>");
  return QStringLiteral("<paid>");
}

TEST(SessionPaymentForm, DiscountWithinTheMembersLimit) {
  SessionPaymentForm form(2, 20.0, 12, settingsWithBags(0));
  EXPECT_EQ(form.message(), QStringLiteral("2 orders \u00B7 Subtotal \u00A320.00"));
  ASSERT_TRUE(form.showsDiscount());
  auto chips = form.discountChips();
  ASSERT_EQ(chips.size(), 2u);
  EXPECT_EQ(chips[0].label, QStringLiteral("5%"));
  EXPECT_EQ(chips[1].label, QStringLiteral("10%"));
  form.pickChip(chips[1]);
  EXPECT_TRUE(form.discountChips()[1].selected);
  EXPECT_FALSE(form.discountChips()[0].selected);
  // 10% off 20.00 leaves 18.00, which is 1800 pence.
  EXPECT_EQ(form.charges().totalPence(), 1800);

  struct Case {
    QString typed;
    bool refused;
  };
  // The limit is 12, so 12.5 is refused while 12 itself passes. An empty field means no discount
  // and is accepted.
  for (const Case& each : {Case{"12.5", true}, Case{"abc", true}, Case{"-3", true}, Case{"12", false}, Case{"", false}}) {
    form.discountText = each.typed;
    EXPECT_EQ(form.discountProblem().has_value(), each.refused) << each.typed.toStdString();
    if (each.refused) EXPECT_EQ(toastOf(form.complete()), QStringLiteral("<discount field>")) << each.typed.toStdString();
  }
  form.discountText = "abc";
  EXPECT_EQ(form.discountProblem(), QStringLiteral("Enter a discount as a number."));

  // Without a limit there is no discount at all.
  SessionPaymentForm noLimit(1, 20.0, 0, settingsWithBags(0));
  EXPECT_FALSE(noLimit.showsDiscount());
  EXPECT_TRUE(noLimit.discountChips().empty());
  // Without a method complete() returns a toast, and std::get would throw.
  noLimit.method = PaymentMethod::card;
  EXPECT_EQ(std::get<SessionPaymentResult>(noLimit.complete()).discountPercent, 0);
}

TEST(SessionPaymentForm, MethodBagsAndCash) {
  SessionPaymentForm free(1, 9.5, 0, settingsWithBags(0));
  EXPECT_FALSE(free.showsBags());
  EXPECT_EQ(free.message(), QStringLiteral("1 order \u00B7 Subtotal \u00A39.50"));
  EXPECT_EQ(toastOf(free.complete()), QStringLiteral("Choose Cash or Card."));

  SessionPaymentForm form(1, 9.5, 0, settingsWithBags(0.1));
  ASSERT_TRUE(form.showsBags());
  form.bagCount = 2;
  form.method = PaymentMethod::cash;
  // 9.50 plus two bags at 0.10 is 9.70.
  EXPECT_EQ(form.charges().totalPence(), 970);
  struct Case {
    QString cash;
    QString outcome;
    std::optional<std::int64_t> received;
  };
  // Against 9.70 due, 9 falls 0.70 short. Empty cash still pays but records no amount received,
  // while 20 is recorded as 2000 pence.
  const std::vector<Case> cases = {
      {"9", QStringLiteral("Short by \u00A30.70"), std::nullopt},
      {"ten", QStringLiteral("Enter a price of 0 or more."), std::nullopt},
      {"", QStringLiteral("<paid>"), std::nullopt},
      {"20", QStringLiteral("<paid>"), 2000},
  };
  for (const Case& each : cases) {
    form.cashText = each.cash;
    const auto completion = form.complete();
    EXPECT_EQ(toastOf(completion), each.outcome) << each.cash.toStdString();
    if (const auto* paid = std::get_if<SessionPaymentResult>(&completion))
      EXPECT_EQ(*paid, (SessionPaymentResult{0, 2, each.received, PaymentMethod::cash})) << each.cash.toStdString();
  }
  // Card sends no cash, whatever the cash field held.
  form.method = PaymentMethod::card;
  // As cash, 1.00 would fall short of 9.70, so getting a result also shows that card skips the
  // cash check.
  form.cashText = "1";
  EXPECT_EQ(std::get<SessionPaymentResult>(form.complete()).cashReceivedPence, std::nullopt);
}

}  // namespace
}  // namespace quorvel

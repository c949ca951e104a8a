// The void feedback every void action shares: the question, the reason prompt and the outcome.
#include "shared/widgets/void_feedback.h"

#include "core/data/business/business_settings.h"
#include "shared/widgets/recording_sink.h"
#include "core/sales_domain/order_model.h"
#include "shared/widgets/app_notify.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// Each line becomes one item of quantity 1, so an order's amount is simply the sum of the prices
// given.
OrderModel orderOf(const std::vector<std::pair<std::string, double>>& lines) {
  OrderModel order;
  for (const auto& [name, price] : lines) {
    OrderItemModel item;
    item.name = name;
    item.quantity = 1;
    item.basePrice = price;
    order.items.push_back(item);
  }
  return order;
}

TEST(VoidFeedback, NamesTheDistinctDishesInOrderOfFirstAppearance) {
  struct Case {
    std::vector<std::vector<std::string>> orders;
    QString dishes;
  };
  // At most three names are spelled out and the rest are counted. In the last row "a" differs from
  // "A", which makes six distinct dishes: three named and three more. The repeated Chips in the
  // row before it counts once, leaving four dishes. No orders and an order without items read the
  // same.
  const Case cases[] = {
      {{}, "No dishes"},
      {{{}}, "No dishes"},
      {{{"Chips"}}, "Chips"},
      {{{"Chips", "Cola"}, {"Chips", "Burger"}}, "Chips, Cola, Burger"},
      {{{"Chips", "Cola", "Chips"}, {"Burger", "Salad"}}, "Chips, Cola, Burger and 1 more"},
      {{{"A", "B", "C", "D", "E", "a"}}, "A, B, C and 3 more"},
  };
  for (const Case& c : cases) {
    std::vector<OrderModel> orders;
    for (const auto& names : c.orders) {
      std::vector<std::pair<std::string, double>> lines;
      for (const auto& name : names) lines.push_back({name, 1});
      orders.push_back(orderOf(lines));
    }
    EXPECT_EQ(dishesOf(orders), c.dishes) << c.dishes.toStdString();
  }
}

TEST(VoidFeedback, AsksWithTheAmountCountAndDishes) {
  const OrderModel chips = orderOf({{"Chips", 3.5}});
  // This order comes to 9 + 2 = 11, which with the 3.50 of chips gives the £14.50 expected for two
  // orders.
  const OrderModel burger = orderOf({{"Burger", 9}, {"Cola", 2}});
  struct Case {
    const char* what;
    std::vector<OrderModel> orders;
    std::optional<QString> symbol;
    VoidCheckOptions options;
    RiskQuestion question;
  };
  // Without a currency symbol the amount is left out altogether rather than shown bare. An
  // amountOf function replaces the order's own sum, so chips at 3.50 are asked about as €4.20, and
  // a given title or confirm label replaces the counted wording.
  const Case cases[] = {
      {"one order", {chips}, "£", {}, {"Void 1 order?", "£3.50 \u00B7 Chips. This can't be undone.", "Void Order", "block"}},
      {"two orders", {chips, burger}, "£", {},
       {"Void 2 orders?", "£14.50 \u00B7 Chips, Burger, Cola. This can't be undone.", "Void 2 Orders", "block"}},
      {"settings unknown", {chips}, std::nullopt, {}, {"Void 1 order?", "Chips. This can't be undone.", "Void Order", "block"}},
      {"own amount and words", {chips}, "€",
       {.amountOf = [](const OrderModel&) { return 4.2; }, .title = "Void takeout ticket?", .confirmLabel = "Void & Refund"},
       {"Void takeout ticket?", "€4.20 \u00B7 Chips. This can't be undone.", "Void & Refund", "block"}},
  };
  for (const Case& c : cases) {
    const RiskQuestion question = voidOrdersCheck(c.orders, c.symbol, c.options);
    EXPECT_EQ(question.title, c.question.title) << c.what;
    EXPECT_EQ(question.message, c.question.message) << c.what;
    EXPECT_EQ(question.confirmLabel, c.question.confirmLabel) << c.what;
    EXPECT_EQ(question.icon, c.question.icon) << c.what;
  }
  const ReasonPrompt plain = voidReason();
  EXPECT_EQ(plain.hint, "e.g. wrong item, customer cancelled");
  EXPECT_EQ(plain.notice, "");
  const ReasonPrompt own = voidReason("e.g. customer cancelled, entered twice", "Refund £3.50.");
  EXPECT_EQ(own.hint, "e.g. customer cancelled, entered twice");
  EXPECT_EQ(own.notice, "Refund £3.50.");
}

TEST(VoidFeedback, ShowsTheOutcomeOfTheVoidAndOnlyTheErrorWhenItFails) {
  struct Case {
    // An empty value makes the work throw instead of returning an outcome.
    std::optional<VoidPrintOutcome> outcome;  // none: the void fails
    bool result;
    NotifyKind::Value kind;
    QString text;
  };
  // A ticket that may already have printed is shown as information rather than plain success,
  // because staff still have to tell the kitchen.
  const Case cases[] = {
      {VoidPrintOutcome::nothingToRecall, true, NotifyKind::Success, "Order voided."},
      {VoidPrintOutcome::ticketCancelled, true, NotifyKind::Success, "Order voided and its kitchen ticket cancelled."},
      {VoidPrintOutcome::mayHavePrinted, true, NotifyKind::Info,
       "Order voided. Its kitchen ticket already printed. Tell the kitchen."},
      {std::nullopt, false, NotifyKind::Error, "Couldn't void the ticket. Try again."},
  };
  for (const Case& c : cases) {
    // The sink and the overlay are made anew for each row, so a report or toast from one outcome
    // cannot satisfy the checks of the next.
    testing::InstalledRecordingSink reports;
    ToastOverlay toasts;
    int runs = 0;
    // A coroutine lambda's captures live in the lambda object, not in the coroutine's frame, so
    // that object has to outlive the run. Holding it in a local of the loop body ensures this.
    auto work = [&runs, outcome = c.outcome]() -> QCoro::Task<VoidPrintOutcome> {
      ++runs;
      if (!outcome) throw std::runtime_error("disk full");
      co_return *outcome;
    };
    const bool done = testing::runTask(runVoid(AppNotifier(&toasts), work, "Couldn't void the ticket. Try again."));
    EXPECT_EQ(done, c.result);
    // The work runs once even when it fails: there is no automatic retry of a void.
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(toasts.text(), c.text);
    EXPECT_EQ(toasts.kind(), c.kind);
    // The exception's own text goes no further than the report; the toast shows the caller's
    // message. A void that succeeds reports nothing.
    EXPECT_EQ(reports->contexts.size(), c.outcome ? 0u : 1u);
  }
}

TEST(VoidFeedback, KnowsTheCurrencyOnlyOnceTheSettingsAre) {
  BusinessSettings settings;
  settings.currencySymbol = "£";
  EXPECT_EQ(knownCurrencySymbol(AsyncValue<BusinessSettings>::data(settings)), std::optional<QString>("£"));
  // Loading and failed settings both give no symbol, the case in which voidOrdersCheck asks
  // without an amount.
  EXPECT_EQ(knownCurrencySymbol(AsyncValue<BusinessSettings>::loading()), std::nullopt);
  EXPECT_EQ(knownCurrencySymbol(AsyncValue<BusinessSettings>::error(std::make_exception_ptr(std::runtime_error("x")))),
            std::nullopt);
}

}  // namespace
}  // namespace quorvel

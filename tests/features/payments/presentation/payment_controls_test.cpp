// The payment controls' decisions and the Payments page's list, without a window.
#include "features/payments/presentation/cash_received_field_model.h"
#include "shared/widgets/payment_controls.h"
#include "features/payments/presentation/payment_method_choice_model.h"
#include "features/payments/presentation/payment_screen_model.h"

#include "core/data/business/business_settings_provider.h"
#include "core/providers/providers.h"
#include "core/sales_domain/charge_breakdown.h"
#include "features/orders/providers/order_providers.h"
#include "shared/widgets/async_data_view.h"
#include "support/bill_breakdown_rows.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// Puts the separate Exact flag first and then the labels of the selected chips in row order, so
// one comparison checks both that the right chip is selected and that no other one is.
QStringList selectedChips(const CashReceivedFieldModel& field) {
  QStringList selected;
  if (field.exactSelected()) selected << QStringLiteral("Exact");
  for (const CashChip& chip : field.chips()->rows())
    if (chip.selected) selected << chip.label;
  return selected;
}

// Amounts are compared in pence, not as typed: "7.50" and "7.5" both mean 750 and select Exact.
// "5" means 500, and 750 - 500 leaves "Short by £2.50". Empty text is no error, while "0" is a
// real amount that is short by the whole due. Text that is no number and a negative number share
// one message.
TEST(CashReceivedField, SelectsOnlyTheChipOfTheTypedAmountAndShowsItsErrorAtAllTimes) {
  struct Case {
    QString text;
    QStringList selected;
    QString error;
  };
  // Due £7.50: quick amounts £10.00, £20.00, £50.00.
  const Case cases[] = {
      {"", {}, ""},
      {"7.50", {"Exact"}, ""},
      {"7.5", {"Exact"}, ""},
      {"10", {"£10.00"}, ""},
      {"20.00", {"£20.00"}, ""},
      {"12.50", {}, ""},
      {"5", {}, "Short by £2.50"},
      {"0", {}, "Short by £7.50"},
      {"abc", {}, "Enter a price of 0 or more."},
      {"-3", {}, "Enter a price of 0 or more."},
  };
  // Each case gets a new model, so no text or selection carries over from the case before.
  for (const Case& c : cases) {
    CashReceivedFieldModel field;
    field.setCurrencySymbol("£");
    field.setDuePence(750);
    field.setText(c.text);
    EXPECT_EQ(selectedChips(field), c.selected) << c.text.toStdString();
    EXPECT_EQ(field.liveError(), c.error) << c.text.toStdString();
  }
}

// With 1250 due the offer starts at £15.00, as £10.00 would not cover it. The chips carry pence
// beside their labels, and none is selected while the field has no text.
TEST(CashReceivedField, OffersTheRoundAmountsAboveTheDueAndFillsPlainTwoDecimalText) {
  CashReceivedFieldModel field;
  field.setCurrencySymbol("£");
  field.setDuePence(1250);
  EXPECT_EQ(field.chips()->rows(),
            (std::vector<CashChip>{{"£15.00", 1500, false}, {"£20.00", 2000, false}, {"£50.00", 5000, false}}));
  // The filled text has no currency symbol and always two decimals, so 0 becomes "0.00" rather
  // than empty text.
  EXPECT_EQ(CashReceivedFieldModel::fillText(1250), "12.50");
  EXPECT_EQ(CashReceivedFieldModel::fillText(0), "0.00");
  EXPECT_EQ(CashReceivedFieldModel::fillText(123456789), "1234567.89") << "no thousands separators";
  EXPECT_EQ(field.label(), "Cash received");
  // A change of the amount due re-decides every chip.
  field.setText("12.50");
  EXPECT_EQ(selectedChips(field), (QStringList{"Exact"}));
  // The text isn't set again here. The same "12.50" is now measured against 1300, so Exact is lost
  // and the field is 50 pence short.
  field.setDuePence(1300);
  EXPECT_EQ(selectedChips(field), QStringList{});
  EXPECT_EQ(field.liveError(), "Short by £0.50");
}

// The model reports its error from the start, before anyone has tried to submit. Holding the
// message back until then is left to the control that shows it.
TEST(PaymentMethodChoice, AsksForCashOrCardUntilOneIsChosen) {
  PaymentMethodChoiceModel choice;
  EXPECT_EQ(choice.label(), "Paid by");
  EXPECT_EQ(choice.error(), "Choose Cash or Card.");
  EXPECT_FALSE(choice.cashSelected() || choice.cardSelected());
  choice.setMethod(PaymentMethodChoiceModel::Card);
  EXPECT_EQ(choice.error(), "");
  EXPECT_TRUE(choice.cardSelected());
  EXPECT_FALSE(choice.cashSelected());
  choice.setMethod(PaymentMethodChoiceModel::Cash);
  EXPECT_TRUE(choice.cashSelected());
  // A number that is no method clears the Cash set just before instead of keeping it, so the error
  // comes back.
  choice.setMethod(7);  // not a method
  EXPECT_EQ(choice.method(), PaymentMethodChoiceModel::NoMethod);
  EXPECT_EQ(choice.error(), "Choose Cash or Card.");
  EXPECT_EQ(paymentMethodError(PaymentMethod::cash), "");
}

// In the second case the discount comes off before tax: 20.00 - 2.00 = 18.00, and 20% of that is
// 3.60. Delivery and bags are added untaxed, so 18.00 + 3.60 + 2.50 + 0.40 = 24.50. In the third
// case 5% of 0.04 is 0.002, which rounds to 0 pence: the discount row stays, but without a minus.
TEST(BillBreakdown, ShowsTheDiscountWithAMinusUnlessItRoundsToNothing) {
  struct Case {
    const char* what;
    ChargeBreakdown::Inputs inputs;
    // Shown in the label but not multiplied into the amount: two bags with a bagFee of 0.4 give
    // £0.40, so bagFee covers all the bags together.
    std::int64_t bags;
    std::vector<BillBreakdownLine> lines;
  };
  const Case cases[] = {
      {"plain",
       {.subtotal = 10},
       0,
       {{"Subtotal", "£10.00", false, 1000, "subtotal"}, {"Total", "£10.00", true, 1000, "total"}}},
      {"discount, tax, delivery and bags",
       {.subtotal = 20, .discountPercent = 10, .taxRate = 0.2, .bagFee = 0.4, .deliveryFee = 2.5},
       2,
       {{"Subtotal", "£20.00", false, 2000, "subtotal"},
        {"Discount (10%)", "-£2.00", false, -200, "discount"},
        {"Tax (20%)", "£3.60", false, 360, "tax"},
        {"Delivery", "£2.50", false, 250, "delivery"},
        {"Bags x2", "£0.40", false, 40, "bags"},
        {"Total", "£24.50", true, 2450, "total"}}},
      {"a discount that rounds to 0",
       {.subtotal = 0.04, .discountPercent = 5},
       0,
       {{"Subtotal", "£0.04", false, 4, "subtotal"},
        {"Discount (5%)", "£0.00", false, 0, "discount"},
        {"Total", "£0.04", true, 4, "total"}}},
  };
  for (const Case& c : cases) {
    const ChargeBreakdown breakdown = ChargeBreakdown::compute(c.inputs);
    EXPECT_EQ(billBreakdownLines(breakdown, c.bags, "£"), c.lines) << c.what;
  }
}

TEST(BillBreakdown, TheListKeepsARowPerKindOfLine) {
  const auto list = newBillBreakdownList(nullptr);
  list->replace(billBreakdownLines(ChargeBreakdown::compute({.subtotal = 10}), 0, "£"));
  EXPECT_EQ(testing::breakdownTexts(*list), (std::vector<std::string>{"Subtotal 1000", "Total 1000 (total)"}));
  // A discount given later is one row put in; the others are updated where they are.
  QSignalSpy resets(list.get(), &QAbstractItemModel::modelReset);
  // The spies are made after the first replace, so the two rows it put in aren't counted.
  QSignalSpy inserted(list.get(), &QAbstractItemModel::rowsInserted);
  QSignalSpy removed(list.get(), &QAbstractItemModel::rowsRemoved);
  list->replace(billBreakdownLines(ChargeBreakdown::compute({.subtotal = 10, .discountPercent = 10}), 0, "£"));
  EXPECT_EQ(testing::breakdownTexts(*list),
            (std::vector<std::string>{"Subtotal 1000", "Discount (10%) -100", "Total 900 (total)"}));
  EXPECT_EQ(resets.count(), 0);
  // One insert without a removal or a reset means Subtotal and Total were matched to their old
  // rows, although the total went from 1000 to 900.
  EXPECT_EQ(inserted.count(), 1);
  EXPECT_EQ(removed.count(), 0);
}

// The outcome is one of three types, chosen by comparing cash with the total. 2000 against 1250
// gives a notice with the change of 750, then the cash, then the total; 1000 gives a toast for the
// missing 250; equal amounts give nothing, even when both are 0.
TEST(ChangeToGive, ShowsTheNoticeOnlyForChangeAndATostWhenShort) {
  struct Case {
    // Empty means that no cash amount was given, which differs from 0: it never counts as short.
    std::optional<std::int64_t> cash;
    std::int64_t total;
    ChangeToGive outcome;
  };
  const Case cases[] = {
      {std::nullopt, 1250, NoChangeToGive{}},
      {1250, 1250, NoChangeToGive{}},
      {2000, 1250, CashChangeNoticeText{"Paid \u00B7 Table 4", "£7.50", "£20.00", "£12.50"}},
      {1000, 1250, CashShortToast{"Short by £2.50"}},
      {0, 0, NoChangeToGive{}},
  };
  for (const Case& c : cases) {
    // The -1 stands for missing cash in the failure message only, because 0 is a case of its own.
    EXPECT_EQ(changeToGiveOf("£", "Table 4", c.cash, c.total), c.outcome) << c.cash.value_or(-1) << " " << c.total;
  }
}

// ---- The Payments page ----

SettleableTable settleable(const std::string& id, const std::string& name, int orders, double total) {
  SettleableTable row;
  row.table.id = id;
  row.table.name = name;
  row.orderCount = orders;
  row.total = total;
  return row;
}

BusinessSettings poundSettings() {
  BusinessSettings settings;
  settings.currencySymbol = "£";
  return settings;
}

// Runs the page's model on fixed provider values, with known pound settings unless a test passes
// others. The navigator keeps a pointer to this object, so a PageRun must stay where it was made.
struct PageRun {
  explicit PageRun(AsyncValue<std::vector<SettleableTable>> tables,
                   AsyncValue<BusinessSettings> settings = AsyncValue<BusinessSettings>::data(poundSettings()))
      : container(std::vector<ProviderOverride>{settleableTablesProvider.overrideWithValue(std::move(tables)),
                                                knownBusinessSettingsProvider.overrideWithValue(std::move(settings))}) {
    model.setNavigator([this](QString route) { routes << route; });
    model.useContainer(&container);
  }
  // This body runs before the members are destroyed, so the container is disposed while the model
  // still exists.
  ~PageRun() { container.dispose(); }
  // Finds the role by its name and reads it from each row. An unknown name gives role 0 instead of
  // an error, so a misspelt key shows up only as wrong values.
  QStringList field(const char* key) const {
    QStringList values;
    const int role = model.cards()->roleNames().key(key);
    for (int row = 0; row < model.cards()->rowCount(); ++row)
      values << model.cards()->data(model.cards()->index(row), role).toString();
    return values;
  }
  // Declared before the model, so it is destroyed after it.
  ProviderContainer container;
  PaymentScreenModel model;
  QStringList routes;
};

TEST(PaymentScreen, ListsTheTablesInTheGivenOrderWithTheirCountAndAmount) {
  std::vector<TableModel> tables(2);
  tables[0].id = "t12";
  tables[0].name = "Table 12";
  tables[1].id = "t30";
  tables[1].name = "Patio 3";
  std::vector<TableSessionModel> visits(2);
  // The smaller total comes first here, so the expected order proves the sort. Each visit finds
  // its table's name through tableId, and the number of its orderIds becomes "1 order" or "2
  // orders".
  visits[0] = {.id = "s1", .tableId = "t12", .orderIds = {"o1"}, .total = 12};
  visits[1] = {.id = "s2", .tableId = "t30", .orderIds = {"o2", "o3"}, .total = 30};
  PageRun run(AsyncValue<std::vector<SettleableTable>>::data(deriveSettleableTables(visits, tables)));
  EXPECT_EQ(run.model.fact()->state(), AsyncFact::Known);
  EXPECT_FALSE(run.model.empty());
  EXPECT_EQ(run.field("name"), (QStringList{"Patio 3", "Table 12"})) << "largest amount first";
  EXPECT_EQ(run.field("orders"), (QStringList{"2 orders", "1 order"}));
  EXPECT_EQ(run.field("amount"), (QStringList{"£30.00", "£12.00"}));
  // The index counts rows as shown, not as the visits were given: row 1 is Table 12 after the
  // sort. Row 5 doesn't exist and must add no route.
  run.model.openCard(1);
  run.model.openCard(5);  // gone meanwhile: nothing
  EXPECT_EQ(run.routes, (QStringList{"/tables?tableId=t12&action=pay"}));
}

TEST(PaymentScreen, ShowsTheEmptyStateAndFollowsLoadingAndFailure) {
  PageRun empty(AsyncValue<std::vector<SettleableTable>>::data({}));
  EXPECT_TRUE(empty.model.empty());
  EXPECT_EQ(empty.model.emptyTitle(), "Nothing to settle");
  EXPECT_EQ(empty.model.emptyMessage(), "Open tables with orders appear here.");

  // The tables are known and only the settings are still loading, yet the page as a whole counts
  // as loading: it needs both.
  PageRun loading(AsyncValue<std::vector<SettleableTable>>::data({settleable("t1", "T1", 1, 5)}),
                  AsyncValue<BusinessSettings>::loading());
  EXPECT_EQ(loading.model.fact()->state(), AsyncFact::Loading);

  PageRun failed(AsyncValue<std::vector<SettleableTable>>::error(
      CaughtError{std::make_exception_ptr(std::runtime_error("disk")), {}}));
  EXPECT_EQ(failed.model.fact()->state(), AsyncFact::Failed);
  EXPECT_EQ(failed.model.errorTitle(), "Couldn't load the tables");
}

// An unencoded "&" or "=" in an id would end the tableId value and start another parameter. With
// "a&action=delete" encoded, tableId holds the whole id and the only action is pay.
TEST(PaymentScreen, EncodesTheTableIdAsAQueryValue) {
  struct Case {
    std::string id;
    QString route;
  };
  const Case cases[] = {
      {"table_A-9", "/tables?tableId=table_A-9&action=pay"},
      {"a&action=delete", "/tables?tableId=a%26action%3Ddelete&action=pay"},
      {"x y/z?#", "/tables?tableId=x%20y%2Fz%3F%23&action=pay"},
  };
  for (const Case& c : cases) EXPECT_EQ(paymentRouteFor(c.id), c.route) << c.id;
}

}  // namespace
}  // namespace quorvel

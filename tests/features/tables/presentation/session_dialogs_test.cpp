// The payment and close-choice dialogs' models, without a window.
#include "features/table_service/presentation/close_choice_model.h"
#include "features/table_service/presentation/session_payment_model.h"

#include "core/data/business/business_settings_provider.h"
#include "core/providers/providers.h"
#include "support/order_fixtures.h"
#include "support/run_task.h"
#include "support/bill_breakdown_rows.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace quorvel {
namespace {

// Settings with 20% tax and the given fee for each bag. A fee of 0 also takes the bag selector off
// the form.
BusinessSettings pounds(double bagFee) {
  BusinessSettings settings;
  settings.countryCode = "GB";
  settings.currencyCode = "GBP";
  settings.currencySymbol = "\u00A3";
  settings.taxRate = 0.2;
  settings.bagFeePerBag = bagFee;
  return settings;
}

// One row of the form test: what the dialog is opened with, what is typed into it, and what it
// should then show and do. Discount and cash are text, as in the fields, so that letters and empty
// input can be tried.
struct PaymentCase {
  const char* name;
  // In percent. 0 hides the discount field and its chips; otherwise only presets within the limit
  // are offered, so 12 gives 5% and 10% but not 15%.
  double limit;
  double bagFee;
  QString discount;
  int method;
  QString cash;
  QStringList chips;      // offered presets
  bool bags;              // bag selector shown
  QString discountError;  // under the field
  QString outcome;        // "paid", "discount field" or the toast
};

class SessionPaymentCases : public ::testing::TestWithParam<PaymentCase> {};

// Opens the form for one row, checks what it offers, fills it in and confirms. The result is
// boiled down to one word or text, so that each row can name its expected end.
TEST_P(SessionPaymentCases, OffersAndCompletesAsTheFormSays) {
  const PaymentCase& c = GetParam();
  // The settings are given as loaded data, so the model is ready as soon as it is made and nothing
  // has to be waited for.
  ProviderContainer container({knownBusinessSettingsProvider.overrideWithValue(
      AsyncValue<BusinessSettings>::data(pounds(c.bagFee)))});
  SessionPaymentModel model(&container, PaymentAsk{"One", 2, 10.0, c.limit});
  ASSERT_TRUE(model.ready());
  EXPECT_EQ(model.title(), "Payment \u00B7 One");
  EXPECT_EQ(model.message(), "2 orders \u00B7 Subtotal \u00A310.00");
  QStringList chips;
  for (const auto& chip : model.chips()->rows()) chips << chip.label;
  EXPECT_EQ(chips, c.chips);
  EXPECT_EQ(model.showsDiscount(), c.limit > 0);
  EXPECT_EQ(model.showsBags(), c.bags);

  model.setDiscountText(c.discount);
  model.setMethod(c.method);
  // Empty cash is not read as zero: it means that no amount was entered, and the payment goes
  // through. An amount that is entered has to cover the total, so 11.99 against 12.00 is short by
  // 0.01.
  model.setCashText(c.cash);
  // The discount error is there as soon as the text is set, before anything is confirmed.
  EXPECT_EQ(model.discountError(), c.discountError);
  EXPECT_EQ(model.showsCash(), c.method == SessionPaymentModel::Cash);

  // The spies have to be in place before confirm, since they only record signals sent after they
  // are made.
  QSignalSpy finished(&model, &SessionPaymentModel::finished);
  QSignalSpy field(&model, &SessionPaymentModel::showDiscountField);
  QSignalSpy toast(&model, &SessionPaymentModel::toastRequested);
  model.confirm();
  QString outcome;
  // If confirm sends none of the three signals, the outcome stays empty and matches no row, so a
  // silent refusal fails the test.
  if (finished.count() == 1) outcome = "paid";
  else if (field.count() == 1) outcome = "discount field";
  else if (toast.count() == 1) outcome = toast.at(0).at(0).toString();
  EXPECT_EQ(outcome, c.outcome);
}

// Subtotal £10.00 at 20% tax: £12.00 due without a discount.
const PaymentCase kPaymentCases[] = {
    {"LimitTwelve", 12, 0.1, "10", SessionPaymentModel::Card, "", {"5%", "10%"}, true, "", "paid"},
    {"AboveTheLimit", 12, 0.1, "12.5", SessionPaymentModel::Card, "", {"5%", "10%"}, true,
     "Your discount limit is 12%. Ask a manager or the owner for more.", "discount field"},
    {"Letters", 12, 0.1, "abc", SessionPaymentModel::Card, "", {"5%", "10%"}, true,
     "Enter a discount as a number.", "discount field"},
    {"NoLimitNoDiscount", 0, 0, "", SessionPaymentModel::Card, "", {}, false, "", "paid"},
    {"NoMethod", 20, 0, "", SessionPaymentModel::NoMethod, "", {"5%", "10%", "15%"}, false, "",
     "Choose Cash or Card."},
    {"ShortCash", 0, 0, "", SessionPaymentModel::Cash, "11.99", {}, false, "", "Short by \u00A30.01"},
    {"EnoughCash", 0, 0, "", SessionPaymentModel::Cash, "12", {}, false, "", "paid"},
    {"CashLeftEmpty", 0, 0, "", SessionPaymentModel::Cash, "", {}, false, "", "paid"},
};

// The row's name becomes part of the test's name, so it has to be unique and made of letters,
// digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Form, SessionPaymentCases, ::testing::ValuesIn(kPaymentCases),
                         [](const ::testing::TestParamInfo<PaymentCase>& info) { return info.param.name; });

TEST(SessionPaymentModel, AnswersWhatTheDetailsReadBack) {
  ProviderContainer container({knownBusinessSettingsProvider.overrideWithValue(
      AsyncValue<BusinessSettings>::data(pounds(0.1)))});
  SessionPaymentModel model(&container, PaymentAsk{"One", 1, 10.0, 15});
  // Picking a preset changes the chips in place: their delegates stay.
  QSignalSpy reset(model.chips(), &QAbstractItemModel::modelReset);
  QSignalSpy changed(model.chips(), &QAbstractItemModel::dataChanged);
  // Picks by position in the list of 5%, 10% and 15%. The pick also writes the percentage into the
  // discount field.
  model.pickChip(1);  // 10%
  EXPECT_EQ(model.discountText(), "10");
  ASSERT_EQ(model.chips()->rows().size(), 3u);
  EXPECT_TRUE(model.chips()->rows()[1].selected);
  EXPECT_EQ(reset.count(), 0);
  EXPECT_EQ(changed.count(), 1);
  model.setBagCount(2);
  model.setMethod(SessionPaymentModel::Cash);
  model.setCashText("20.05");
  EXPECT_EQ(model.totalPence(), 1100);  // (10 - 1) * 1.2 + 2 bags of 0.10
  // Amounts are in pence. The discount comes off before tax: 1000 less 100 is 900, and 20% of that
  // is 180. The bags are added after tax, so 900 + 180 + 20 makes 1100.
  EXPECT_EQ(testing::breakdownTexts(*model.breakdown()),
            (std::vector<std::string>{"Subtotal 1000", "Discount (10%) -100", "Tax (20%) 180", "Bags x2 20",
                                      "Total 1100 (total)"}));
  QSignalSpy finished(&model, &SessionPaymentModel::finished);
  model.confirm();
  ASSERT_EQ(finished.count(), 1);
  // The answer can still be read after the form has finished. It holds the discount in percent,
  // the number of bags, the cash as whole pence and the method.
  EXPECT_EQ(testing::runTask(model.answer()), (SessionPaymentResult{10, 2, 2005, PaymentMethod::cash}));
  // A second tap while the dialog closes gives nothing more.
  model.confirm();
  EXPECT_EQ(finished.count(), 1);
}

TEST(SessionPaymentModel, EveryMethodComesBackAsPicked) {
  ProviderContainer container({knownBusinessSettingsProvider.overrideWithValue(
      AsyncValue<BusinessSettings>::data(pounds(0)))});
  for (std::size_t index = 0; index < EnumNames<PaymentMethod>::names.size(); ++index) {
    // The loop relies on the methods being numbered from 0 in the order of their names, and on the
    // form using the same numbers.
    const auto method = PaymentMethod(index);
    SCOPED_TRACE(enumName(method));
    // A new model for each method, because a form gives its answer only once.
    SessionPaymentModel model(&container, PaymentAsk{"One", 1, 10.0, 0});
    model.setMethod(int(index));
    model.confirm();
    const std::optional<SessionPaymentResult> answer = testing::runTask(model.answer());
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->method, method);
    // No cash was typed, so the amount is absent, not 0.
    EXPECT_EQ(answer->cashReceivedPence, std::nullopt);
  }
}

TEST(SessionPaymentModel, ClosedWithoutConfirmingAnswersNothing) {
  ProviderContainer container({knownBusinessSettingsProvider.overrideWithValue(
      AsyncValue<BusinessSettings>::data(pounds(0)))});
  SessionPaymentModel closed(&container, PaymentAsk{"One", 1, 10.0, 0});
  closed.setMethod(SessionPaymentModel::Card);
  // Closing settles the answer as nothing, so the confirm that follows comes too late to turn it
  // into a payment, even with a method picked.
  closed.closeUnanswered();
  closed.confirm();  // a tap that lands after the close
  EXPECT_EQ(testing::runTask(closed.answer()), std::nullopt);

  // The side awaiting a model that goes away is told nothing was paid, not left waiting.
  auto gone = std::make_unique<SessionPaymentModel>(&container, PaymentAsk{"One", 1, 10.0, 0});
  // The answer is asked for while the model is alive, and the model is then destroyed. The waiting
  // task has to end with nothing, or its caller would hang.
  auto answer = gone->answer();
  gone.reset();
  EXPECT_EQ(testing::runTask(std::move(answer)), std::nullopt);
}

TEST(SessionPaymentModel, AContainerGoneWhileOpenLeavesTheFormAsItWas) {
  auto container = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
      knownBusinessSettingsProvider.overrideWithValue(AsyncValue<BusinessSettings>::data(pounds(0)))});
  SessionPaymentModel model(container.get(), PaymentAsk{"One", 1, 10.0, 0});
  ASSERT_TRUE(model.ready());
  // The model was given only a plain pointer to the container, so from here on it must not use it.
  container->dispose();
  container.reset();
  model.retry();  // nothing left to load again
  // The settings read at the start are kept by the model, so the form can still show amounts and
  // be confirmed.
  EXPECT_EQ(model.currencySymbol(), "\u00A3");
  model.setMethod(SessionPaymentModel::Card);
  model.confirm();
  const std::optional<SessionPaymentResult> answer = testing::runTask(model.answer());
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->method, PaymentMethod::card);
}

TEST(SessionPaymentModel, WaitsForTheSettings) {
  ProviderContainer container(
      {knownBusinessSettingsProvider.overrideWithValue(AsyncValue<BusinessSettings>::loading())});
  SessionPaymentModel model(&container, PaymentAsk{"One", 1, 10.0, 15});
  EXPECT_FALSE(model.ready());
  EXPECT_EQ(model.settingsFact()->state(), AsyncFact::Loading);
  QSignalSpy finished(&model, &SessionPaymentModel::finished);
  // A method is picked so that the missing settings are the only thing left to hold confirm back.
  model.setMethod(SessionPaymentModel::Card);
  model.confirm();
  EXPECT_EQ(finished.count(), 0);
}

// Stands in for voiding the orders: it notes the reason and answers whether the void worked. Its
// arguments are taken by value, because a coroutine keeps its own copies of those and does not
// depend on the caller's.
QCoro::Task<bool> answerVoid(std::shared_ptr<std::vector<QString>> reasons, bool works, QString reason) {
  reasons->push_back(reason);
  co_return works;
}

// Goes through the choices offered when a table with unpaid orders is closed: a void that fails,
// one that works, taking payment, and a member who may do neither.
TEST(SessionCloseChoiceModel, TakesPaymentOrVoidsOrStays) {
  using testing::OrderLine;
  const Instant noon = Instant::fromMicrosSinceEpoch(1'767'355'200'000'000);
  const std::vector<OrderModel> two{
      testing::submittedTableOrder("o1", "One", noon, "u1", "Sam", {OrderLine{"Soup", "Starters", 2, 4.5}}),
      testing::submittedTableOrder("o2", "One", noon, "u1", "Sam", {OrderLine{"Tea", "Drinks", 1, 2.0}})};
  auto reasons = std::make_shared<std::vector<QString>>();
  bool works = false;

  // The flag is captured by reference, so the test can let a later void succeed without making a
  // new model. The last value says that the member may work.
  CloseChoiceAsk ask{two, QString("\u00A3"), [reasons, &works](QString reason, AppNotifier) {
                       return answerVoid(reasons, works, reason);
                     }, true};
  SessionCloseChoiceModel model(ask);
  EXPECT_EQ(model.title(), "Unpaid orders on this table");
  EXPECT_EQ(model.message(), "This table has 2 unpaid orders. Take payment or void them first.");
  EXPECT_EQ(model.formNote(), "");
  EXPECT_TRUE(model.hasVoid());
  EXPECT_EQ(model.voidTitle(), "Void 2 orders?");
  // 2 soups at 4.50 and 1 tea at 2.00 make 11.00.
  EXPECT_EQ(model.voidMessage(), "\u00A311.00 \u00B7 Soup, Tea. This can't be undone.");
  EXPECT_EQ(model.voidConfirm(), "Void 2 Orders");

  QSignalSpy finished(&model, &SessionCloseChoiceModel::finished);
  // A void that did not go through keeps the dialog open.
  testing::runTask(model.voidAllNow("  walkout ", AppNotifier()));
  EXPECT_EQ(*reasons, (std::vector<QString>{"walkout"}));
  EXPECT_EQ(finished.count(), 0);
  works = true;
  testing::runTask(model.voidAllNow("walkout", AppNotifier()));
  ASSERT_EQ(finished.count(), 1);
  EXPECT_EQ(closeChoiceOf(finished.at(0).at(0)), CloseChoice::voidedAll);
  // The spy goes on counting from the void, so this choice is its second entry, at index 1.
  model.takePayment();
  ASSERT_EQ(finished.count(), 2);
  EXPECT_EQ(closeChoiceOf(finished.at(1).at(0)), CloseChoice::takePayment);

  // A member who may not work: no void, Take Payment refused, and the note says why.
  SessionCloseChoiceModel barred(CloseChoiceAsk{{two[0]}, std::nullopt, {}, false});
  EXPECT_EQ(barred.message(), "This table has 1 unpaid order. Take payment or void them first.");
  EXPECT_EQ(barred.formNote(), "Your account is not active in this restaurant. Ask the owner.");
  EXPECT_FALSE(barred.hasVoid());
  EXPECT_EQ(barred.voidMessage(), "Soup. This can't be undone.");
  EXPECT_EQ(barred.voidHint(), "e.g. table walkout, order entered on wrong table");
  QSignalSpy barredFinished(&barred, &SessionCloseChoiceModel::finished);
  barred.takePayment();
  EXPECT_EQ(barredFinished.count(), 0);
  // A dialog that ends without an answer counts as no choice.
  EXPECT_EQ(closeChoiceOf(std::nullopt), CloseChoice::none);
}

}  // namespace
}  // namespace quorvel

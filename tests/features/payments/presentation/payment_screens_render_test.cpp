// The payment controls and the Payments page in a real window offscreen: any QML warning fails,
// and each state is saved as a screenshot to look at.
#include "shared/widgets/payment_controls.h"

#include "core/data/business/business_settings_provider.h"
#include "core/providers/providers.h"
#include "core/sales_domain/charge_breakdown.h"
#include "features/orders/providers/order_providers.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_field.h"
#include "shared/widgets/app_notify.h"
#include "shared/widgets/provider_scope.h"
#include "support/sample_window.h"
#include "support/layout_check.h"
#include "support/test_paths.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace quorvel {
namespace {

SettleableTable row(const std::string& id, const std::string& name, int orders, double total) {
  SettleableTable table;
  table.table.id = id;
  table.table.name = name;
  table.orderCount = orders;
  table.total = total;
  return table;
}

// The caller owns the container. It must outlive any Shown built on it, because the window reaches
// it by reference.
std::unique_ptr<ProviderContainer> pageContainer(std::vector<SettleableTable> tables) {
  BusinessSettings settings;
  settings.currencySymbol = "£";
  settings.bagFeePerBag = 0.2;
  return std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
      settleableTablesProvider.overrideWithValue(AsyncValue<std::vector<SettleableTable>>::data(std::move(tables))),
      knownBusinessSettingsProvider.overrideWithValue(AsyncValue<BusinessSettings>::data(settings))});
}

// One window around a QML body, with the provider container installed before it completes.
class Shown {
 public:
  // Creates the window in two steps: beginCreate makes the objects, the container is installed,
  // and completeCreate then finishes them. Installed later, it would be missing for items that ask
  // for it on completion.
  Shown(ProviderContainer& container, int width, const char* body) {
    engine_.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine_);
    // The QML comes from the string, so nothing is read from this URL. It names the source in
    // messages and is the base for relative paths.
    component.setData(testing::sampleWindowQml(width, 720, body, {QStringLiteral("Quorvel.Payments")}).toUtf8(), QUrl(QStringLiteral("file:///payments.qml")));
    root_.reset(component.beginCreate(engine_.rootContext()));
    EXPECT_TRUE(root_) << component.errorString().toStdString();
    // The expectation above has already failed the test. Leaving root_ null makes find return
    // null, which the tests check with ASSERT_NE.
    if (!root_) return;
    provider_scope::install(*window(), [&container] { return &container; });
    component.completeCreate();
    // Keeps the event loop running so the window can lay out and draw before a test looks at it.
    QTest::qWait(200);
  }
  QQuickWindow* window() const { return qobject_cast<QQuickWindow*>(root_.get()); }
  template <class T = QQuickItem>
  T* find(const char* name) const {
    return root_ ? root_->findChild<T*>(QString::fromLatin1(name)) : nullptr;
  }
  // The width is part of the file name, so the runs at different widths don't overwrite each
  // other's pictures.
  void save(const QString& name) const {
    QTest::qWait(150);
    quorvel::testing::saveRenderShot(window(), QStringLiteral("payments_%1_%2.png").arg(name).arg(window()->width()));
  }

 private:
  // Declared before root_, so the window is destroyed while its engine still exists.
  QQmlEngine engine_;
  std::unique_ptr<QObject> root_;
};

// The parameter is the window width in pixels.
class PaymentPage : public ::testing::TestWithParam<int> {};

TEST_P(PaymentPage, ShowsThreeTablesAndTheEmptyState) {
  auto tables = pageContainer({row("t1", "Patio 3", 3, 48.5), row("t2", "Table 12", 1, 30), row("t3", "Bar 1", 2, 12)});
  {
    Shown shown(*tables, GetParam(), "PaymentScreen { anchors.fill: parent }");
    auto* list = shown.find("settleableList");
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    shown.save("three_tables");
  }
  // The window went away at the end of the block above. Disposing the container sooner would pull
  // it from under live items.
  tables->dispose();
  auto none = pageContainer({});
  {
    Shown shown(*none, GetParam(), "PaymentScreen { anchors.fill: parent }");
    auto* empty = shown.find("paymentsEmpty");
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isVisible());
    shown.save("empty");
  }
  none->dispose();
}

// Follows one form from failing to filled in. The cash error shows at once, while the method's
// error waits for the first attempt.
TEST_P(PaymentPage, ShowsTheControlsTogether) {
  auto container = pageContainer({});
  const char* body = R"qml(
  AppForm {
    objectName: "form"
    x: 20; y: 20; width: Math.min(560, win.width - 40); height: 680
    Column {
      width: parent.width; spacing: 20
      CashReceivedField { objectName: "cash"; width: parent.width; duePence: 1250; currencySymbol: "£"; text: "10" }
      PaymentMethodChoice { objectName: "method"; width: parent.width; method: PaymentMethodChoiceModel.NoMethod }
      BillBreakdown { objectName: "bill"; width: parent.width }
    }
  })qml";
  // Made before the window, so it outlives the rows that show it.
  const auto bill = newBillBreakdownList(nullptr);
  // 20.00 less 10% is 18.00, and with 20% tax of 3.60 the total is 21.60.
  bill->replace(billBreakdownLines(ChargeBreakdown::compute({.subtotal = 20, .discountPercent = 10, .taxRate = 0.2}), 0, "£"));
  Shown shown(*container, GetParam(), body);
  ASSERT_NE(shown.find("bill"), nullptr);
  // The rows are passed as a plain QObject pointer, and the list still belongs to the unique
  // pointer above.
  shown.find("bill")->setProperty("rows", QVariant::fromValue(static_cast<QObject*>(bill.get())));
  auto* field = shown.find<AppFieldBase>("cashReceivedField");
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->shownError(), "Short by £2.50") << "shown before any submit";
  EXPECT_TRUE(field->fails());
  auto* method = shown.find<AppFieldBase>("method");
  ASSERT_NE(method, nullptr);
  EXPECT_EQ(method->shownError(), "") << "not before a submit";
  auto* form = shown.find<AppForm>("form");
  ASSERT_NE(form, nullptr);
  // The attempt is also what reveals the held-back error checked next, so the order of these lines
  // matters.
  EXPECT_FALSE(form->attempt()) << "the short cash and the missing method fail the form";
  EXPECT_EQ(method->shownError(), "Choose Cash or Card.");
  shown.save("controls_short");
  // 0 is a real method, not the lack of one. The error goes at once, without another attempt.
  method->setProperty("method", 0);
  EXPECT_EQ(method->shownError(), "");
  // A tap on "Exact" fills the amount due in and clears the error.
  auto* exact = shown.find("exactChip");
  ASSERT_NE(exact, nullptr);
  // Calls the signal by name, so the test doesn't depend on where the chip lies at each width.
  QMetaObject::invokeMethod(exact, "tapped");
  QTest::qWait(50);
  EXPECT_EQ(shown.find("cash")->property("text").toString(), "12.50");
  EXPECT_EQ(field->shownError(), "");
  auto* input = shown.find("cashReceivedInput");
  // "12.50" has five characters, so 5 is the end of the text and typing goes on from there.
  EXPECT_EQ(input->property("cursorPosition").toInt(), 5);
  shown.save("controls_exact");
}

TEST_P(PaymentPage, ShowsTheChangeNotice) {
  auto container = pageContainer({});
  Shown shown(*container, GetParam(), "Item { objectName: 'context'; anchors.fill: parent }");
  auto* context = shown.find("context");
  auto* toasts = shown.window()->findChild<ToastOverlay*>();
  ASSERT_TRUE(context && toasts);
  showChangeToGive(context, "£", AppNotifier(toasts), "Table 4", 2000, 1250);
  // The dialog may open a little later, so this polls for up to two seconds instead of checking
  // once.
  ASSERT_TRUE(QTest::qWaitFor([&] { return openDialogOf(context) != nullptr; }, 2000));
  QObject* notice = openDialogOf(context);
  EXPECT_EQ(notice->property("title").toString(), "Paid \u00B7 Table 4");
  EXPECT_EQ(notice->property("changeText").toString(), "£7.50");
  EXPECT_NE(notice->findChild<QQuickItem*>("cash-change-panel"), nullptr);
  shown.save("change_notice");
  // Closes the notice with an empty result. The short case below expects no open dialog, so this
  // one must be gone first.
  QMetaObject::invokeMethod(notice, "finish", Q_ARG(QVariant, QVariant()));
  ASSERT_TRUE(QTest::qWaitFor([&] { return openDialogOf(context) == nullptr; }, 2000));
  // Short: a toast and no notice.
  showChangeToGive(context, "£", AppNotifier(toasts), "Table 4", 1000, 1250);
  QTest::qWait(50);
  EXPECT_EQ(openDialogOf(context), nullptr);
  EXPECT_EQ(toasts->text(), "Short by £2.50");
  EXPECT_EQ(toasts->kind(), NotifyKind::Error);
}

// Every test above runs once in a wide and once in a narrow window.
INSTANTIATE_TEST_SUITE_P(Widths, PaymentPage, ::testing::Values(1280, 400));

}  // namespace
}  // namespace quorvel

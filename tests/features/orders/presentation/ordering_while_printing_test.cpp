// The ordering screen drawn by a render thread of its own, as on a till's display (this program
// runs the threaded render loop), while kitchen tickets of the same names are rendered for print:
// emoji, right-to-left scripts and a 120-character name, tapped into the order one after another,
// then the window closed with frames and a ticket's printing in flight. Run under the sanitizers.
#include "app.h"
#include "core/data/business/business_settings.h"
#include "features/printing/models/printer_paper_size.h"
#include "features/printing/receipts/receipt_document_builder.h"
#include "features/printing/receipts/thermal_order_print_service.h"
#include "ordering_screen_fixture.h"
#include "ordering_test_support.h"
#include "support/order_fixtures.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>

namespace quorvel {
namespace {

using testing::menuCategory;
using testing::menuDish;

const char* const kLongName =
    "Slow-roasted lamb shoulder with rosemary, garlic confit, charred leeks, minted pea purée and a jug of gravy 🍖";

std::vector<MenuItemModel> namedDishes() {
  return {menuDish("pizza", "Pizza 🍕🔥 Diavola", "mains", 11),
          menuDish("shakshuka", "שקשוקה חריפה 🌶️", "mains", 9.5),
          menuDish("falafel", "فلافل مع حمص 🥙", "mains", 8),
          menuDish("platter", "👨‍👩‍👧‍👦 Family platter", "mains", 30),
          menuDish("brulee", "Crème brûlée 🍮 à l'ancienne", "desserts", 6),
          menuDish("lamb", kLongName, "mains", 24)};
}

// The kitchen ticket of the dishes as the auto-print service renders it for an 80 mm printer.
QByteArray kitchenTicket(const std::vector<MenuItemModel>& dishes, const BusinessSettings& settings) {
  std::vector<testing::OrderLine> lines;
  for (const MenuItemModel& dish : dishes) lines.push_back({dish.name, "Mains", 1, dish.basePrice});
  const OrderModel order = testing::submittedTableOrder("order_1", "T1", Instant::fromMillisSinceEpoch(1'790'000'000'000),
                                                        "own1", "Noa 🌟", lines);
  const ReceiptDocument ticket = ReceiptDocumentBuilder().buildOrderReceipt(
      "Café 🍕 שלום", ReceiptLayoutSettings::defaults(), order, settings, false);
  return ThermalOrderPrintService().buildDocumentBytes(ticket, std::nullopt, PrinterPaperSize::mm80);
}

// Frames the render thread drew, and whether any was drawn off the UI thread.
struct FrameCount {
  std::atomic<int> frames{0};
  std::atomic<bool> offUiThread{false};
};

class OrderingWhilePrintingTest : public testing::OrderingScreenFixture {
 protected:
  void SetUp() override {
    OrderingScreenFixture::SetUp();
    // Fonts as the till's start loads them, before its first window.
    QQmlApplicationEngine start;
    loadRootView(start);
    fontChanges_ = QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, [this] { ++fontDatabaseChanges_; });
  }
  void TearDown() override {
    QObject::disconnect(fontChanges_);
    if (window_) window_->close();
    OrderingScreenFixture::TearDown();
  }

  OrderingScreenModel* openScreen() {
    open(1280, 720);
    QObject::connect(
        window_.get(), &QQuickWindow::afterRendering, window_.get(),
        [count = frames_] {
          ++count->frames;
          if (QThread::currentThread() != qGuiApp->thread()) count->offUiThread = true;
        },
        Qt::DirectConnection);
    if (!makeScreen()) return nullptr;
    feedMenu(namedDishes(), {menuCategory("mains", "Mains 🍽️", 0xFF2A9D8F, 0),
                             menuCategory("desserts", "קינוחים", 0xFFEC4899, 1)});
    auto* model = screenItem_->property("model").value<OrderingScreenModel*>();
    if (model) {
      model->selectTable("t1");
      settle();
    }
    return model;
  }

  std::shared_ptr<FrameCount> frames_ = std::make_shared<FrameCount>();
  int fontDatabaseChanges_ = 0;
  QMetaObject::Connection fontChanges_;
};

TEST_F(OrderingWhilePrintingTest, TicketsPrintTheSameDotsWhileTheScreenDrawsTheirNames) {
  const std::vector<MenuItemModel> dishes = namedDishes();
  // The ticket before any window draws: the dots every later print must match.
  const QByteArray alone = kitchenTicket(dishes, settings_);
  OrderingScreenModel* model = openScreen();
  ASSERT_NE(model, nullptr);
  for (int round = 0; round < 24; ++round) {
    model->tapDish(QString::fromStdString(dishes[std::size_t(round) % dishes.size()].id));
    const QByteArray printed = kitchenTicket(dishes, settings_);
    ASSERT_EQ(printed, alone) << "round " << round;
    QTest::qWait(40);
  }
  EXPECT_TRUE(QTest::qWaitFor([&] { return frames_->frames > 10; }, 10000)) << frames_->frames;
  EXPECT_TRUE(frames_->offUiThread) << "the screen must be drawn by a render thread, or this test proves nothing";
  EXPECT_EQ(model->lines()->rowCount(), int(dishes.size()));
  EXPECT_EQ(fontDatabaseChanges_, 0) << "a ticket loaded fonts after the start, under the live window";
}

// The host's order on closing: the window (and its render thread) goes first, with frames still
// asked for, dishes just tapped and the next ticket waiting to be laid out, then the container;
// nothing is touched after.
TEST_F(OrderingWhilePrintingTest, ClosingTheWindowMidFrameLeavesNothingBehind) {
  const std::vector<MenuItemModel> dishes = namedDishes();
  for (int close = 0; close < 5; ++close) {
    OrderingScreenModel* model = openScreen();
    ASSERT_NE(model, nullptr);
    for (int round = 0; round <= close; ++round) {
      model->tapDish(QString::fromStdString(dishes[std::size_t(round) % dishes.size()].id));
      window_->update();
    }
    bool printed = false;
    QTimer::singleShot(0, [&] { printed = !kitchenTicket(dishes, settings_).isEmpty(); });
    QTest::qWait(close * 7);
    // Closed as the host's window is (hidden, which stops its render thread), then destroyed
    // with the engine's objects: a shown window destroyed mid-frame can hang Qt's software
    // render loop in its own teardown, which the till never does.
    window_->close();
    screenItem_.reset();
    delete model_;
    model_ = nullptr;
    window_.reset();
    subscriptions_.clear();
    container_->dispose();
    container_.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return printed; }, 10000));
    QCoreApplication::processEvents();
  }
}

}  // namespace
}  // namespace quorvel

// The printer set-up screens and the receipt layout editor in a real offscreen window over the
// in-memory cloud: any QML warning fails the test, and a screenshot of each goes to the test
// output folder (printer_setup_<shot>_<width>.png). Then the dialogs that only a window shows.
#include "features/settings/presentation/printer_form_model.h"
#include "features/settings/presentation/printer_setup_panel_model.h"
#include "features/settings/presentation/receipt_layout_screen_model.h"
#include "features/settings/presentation/receipt_strip_item.h"
#include "printer_setup_fixtures.h"
#include "shared/widgets/app_action.h"
#include "shared/widgets/app_action_bar.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/provider_scope.h"
#include "support/run_task.h"
#include "support/sample_window.h"
#include "support/layout_check.h"
#include "support/test_paths.h"
#include "support/window_items.h"
#include "support/window_wheel.h"
#include "support/till_screen_sizes.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace quorvel {
namespace {

using testing::PrinterSetupWorld;

// With none the cloud holds no printers. With printers, savePrinters runs before the window is
// built and its id takes the place of "%ID%" in the body.
enum class Fixture { none, printers };

struct Sample {
  const char* name;
  Fixture fixture;
  const char* body;  // laid out against the window's width; "%ID%" is the saved network printer's id
};

// Dialogs open through Qt.callLater, which puts the call off until control is back in the event
// loop, after the window has been completed. The panel's width leaves 16 pixels on each side up to
// a limit of 720: a 400 pixel window gives 368, a 1280 pixel one gives 720.
const Sample kSamples[] = {
    {"PanelEmpty", Fixture::none, R"(
        PrinterSetupPanel { x: 16; y: 16; width: Math.min(720, win.width - 32) })"},
    {"PanelWithPrinters", Fixture::printers, R"(
        PrinterSetupPanel { x: 16; y: 16; width: Math.min(720, win.width - 32) })"},
    {"FormAdding", Fixture::none, R"(
        PrinterFormDialog { parent: win.contentItem; Component.onCompleted: Qt.callLater(open) })"},
    {"FormEditingNetworkAdvanced", Fixture::printers, R"(
        PrinterFormDialog { id: form; parent: win.contentItem; printerId: "%ID%"
            onOpened: form.model.advancedOpen = true
            Component.onCompleted: Qt.callLater(open) })"},
    {"Editor80ItemsSelected", Fixture::none, R"(
        ReceiptLayoutScreen { id: screen; anchors.fill: parent
            Component.onCompleted: screen.model.select(5) })"},
    {"Editor58ItemsSelected", Fixture::none, R"(
        ReceiptLayoutScreen { id: screen; anchors.fill: parent
            Component.onCompleted: { screen.model.choosePaper(1); screen.model.select(5) } })"},
    {"EditorIdle", Fixture::none, R"(
        ReceiptLayoutScreen { anchors.fill: parent })"},
};

// The till's screen sizes, and narrow.
std::vector<std::pair<int, int>> shotSizes() {
  std::vector<std::pair<int, int>> sizes;
  for (const QSize size : testing::kTillScreenSizes) sizes.emplace_back(size.width(), size.height());
  sizes.emplace_back(400, 720);
  return sizes;
}

class PrinterSetupWindow {
 public:
  // Creation is split in two. The provider scope has to be installed between beginCreate and
  // completeCreate, so that items find the container by the time their bindings and onCompleted
  // handlers run. The scope's callback keeps a reference to the world, which must therefore
  // outlive this window.
  PrinterSetupWindow(PrinterSetupWorld& world, int width, int height, const QString& body) {
    engine_.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine_);
    const QString qml = testing::sampleWindowQml(width, height, body.toUtf8().constData(), {QStringLiteral("Quorvel.Settings")});
    component.setData(qml.toUtf8(), QUrl(QStringLiteral("file:///printer_setup/sample.qml")));
    root_.reset(component.beginCreate(engine_.rootContext()));
    // The constructor can't return a result, so a body that fails to load is recorded as a test
    // failure and root_ stays null. Callers check ok() before they use window() or find(), which
    // rely on the root.
    if (!root_) {
      ADD_FAILURE() << component.errorString().toStdString();
      return;
    }
    provider_scope::install(*window(), [&world] { return world.container.get(); });
    component.completeCreate();
    // Runs the event loop long enough for dialogs opened with Qt.callLater to appear and for the
    // first layouts to be done before a test searches or takes a picture.
    QTest::qWait(400);
  }
  // The QML objects have to go before the engine that made them. Member order gives the same
  // result, as root_ is declared after engine_.
  ~PrinterSetupWindow() { root_.reset(); }

  QQuickWindow* window() const { return qobject_cast<QQuickWindow*>(root_.get()); }
  // Without a name this gives the first descendant of the type, which is enough where a body holds
  // one such object. The result is null when there is none, so callers assert on it.
  template <class T>
  T* find(const char* objectName = nullptr) const {
    return objectName ? root_->findChild<T*>(QString::fromUtf8(objectName)) : root_->findChild<T*>();
  }
  // This is the overlay inside the QML window. PrinterSetupWorld has another one in its own
  // window, so a toast raised by these screens is read here and not through world.toast().
  ToastOverlay* toasts() const { return root_->findChild<ToastOverlay*>(); }
  QImage shot(const QString& name) const {
    const QImage image = quorvel::testing::saveRenderShot(window(), QStringLiteral("printer_setup_%1_%2.png").arg(name).arg(testing::screenSizeTag(window()->size())));
    return image;
  }
  bool ok() const { return root_ != nullptr; }

 private:
  QQmlEngine engine_;
  std::unique_ptr<QObject> root_;
};

// Saves a thermal network printer and a disabled full-page one; gives the network printer's id.
std::string savePrinters(PrinterSetupWorld& world) {
  PrinterConfig kitchen;
  // The markup in the name is deliberate input: the remove question must carry the tags as plain
  // characters, and the cancel test compares the whole message.
  kitchen.name = "Kitchen <b>Star</b>";
  kitchen.location = "Back kitchen";
  kitchen.address = "192.168.1.40";
  kitchen.port = 9100;
  kitchen.isDefaultReceiptPrinter = true;
  kitchen.role = PrinterRole::kitchen;
  const std::string id = testing::runTask(world.repository->savePrinter(kitchen));
  PrinterConfig office;
  office.name = "Office Laser";
  office.type = PrinterType::standard;
  office.connectionType = PrinterConnectionType::system;
  office.paperSize = PrinterPaperSize::a4;
  office.systemPrinterUrl = "office";
  office.systemPrinterName = "Office Laser";
  office.enabled = false;
  testing::runTask(world.repository->savePrinter(office));
  // The station names the printer just saved, by its id, and is then enabled, so the panel is
  // pictured with this device set up to print and with a second printer that is turned off.
  NetworkPrinterChoice choice;
  choice.address = "192.168.1.40";
  choice.printerConfigId = id;
  choice.printerName = "Kitchen";
  choice.paperSize = "mm80";
  world.stationController()->setThermalNetworkPrinter(choice);
  world.stationController()->setEnabled(true);
  return id;
}

struct Shot {
  Sample sample;
  std::pair<int, int> size;
};

class PrinterSetupScreens : public ::testing::TestWithParam<Shot> {};

TEST_P(PrinterSetupScreens, RenderWithoutWarningsAndSaveAScreenshot) {
  const Shot& shot = GetParam();
  PrinterSetupWorld world;
  // The list stays watched from before the screens open, so a form opened for a saved printer
  // finds it.
  auto keepListed = world.container->listen(printerConfigsProvider, [](const auto&) {}, true);
  QString body = QString::fromUtf8(shot.sample.body);
  // The id is known only after saving and is written into the QML source itself, so the
  // replacement has to happen before the window loads the body.
  if (shot.sample.fixture == Fixture::printers) body.replace("%ID%", QString::fromStdString(savePrinters(world)));
  cloud::testing::settle();
  PrinterSetupWindow window(world, shot.size.first, shot.size.second, body);
  ASSERT_TRUE(window.ok());
  window.shot(shot.sample.name);

  // Samples without a receipt strip pass this block by and are checked for loading and for their
  // picture. For the editor samples the strip's width is tied to the paper: 80 * 160 / 25.4 is
  // about 503.9 pixels, and 58 mm gives about 365.4.
  if (auto* strip = window.find<ReceiptStripItem>("receiptStrip")) {
    auto* editor = window.find<ReceiptLayoutScreenModel>();
    ASSERT_NE(editor, nullptr);
    const double paper = editor->paper() == PrinterPaperSize::mm58 ? 58 : 80;
    // The full width is expected just where the window has room for it. On a narrow window the
    // strip may shrink, so there the paper's width is checked as an upper limit alone.
    if (shot.size.first > 800 && paper == 80) {
      EXPECT_NEAR(strip->width(), 504, 2) << "80 mm at 160 pixels an inch";
    }
    EXPECT_LE(strip->width(), paper * 160 / 25.4 + 0.01);
    EXPECT_GT(strip->paintCount(), 0);
  }
}

std::vector<Shot> allShots() {
  std::vector<Shot> shots;
  for (const Sample& sample : kSamples)
    for (const auto& size : shotSizes()) shots.push_back({sample, size});
  return shots;
}

// The suffix becomes part of the test's name, for example PanelEmpty_400x720. GoogleTest wants
// these suffixes unique and made of letters, digits and underscores, so a sample's name must keep
// to that.
INSTANTIATE_TEST_SUITE_P(Screens, PrinterSetupScreens, ::testing::ValuesIn(allShots()),
                         [](const ::testing::TestParamInfo<Shot>& info) {
                           return std::string(info.param.sample.name) + "_" + std::to_string(info.param.size.first) + "x" +
                                  std::to_string(info.param.size.second);
                         });

TEST(PrinterSetupDialogs, CancellingTheRemoveQuestionKeepsThePrinter) {
  PrinterSetupWorld world;
  savePrinters(world);
  cloud::testing::settle();
  PrinterSetupWindow window(world, 1280, 720, R"(
        PrinterSetupPanel { x: 16; y: 16; width: 720 })");
  ASSERT_TRUE(window.ok());
  auto* panel = window.find<PrinterSetupPanelModel>();
  ASSERT_NE(panel, nullptr);
  ASSERT_EQ(panel->printers().size(), 2u);
  // Press the first row's "Remove" as its action bar does.
  AppAction* removeAction = nullptr;
  // The walk follows childItems(), the visual tree, and at each item looks at the AppAction
  // objects it owns directly. It goes depth first and keeps the first "Remove" it meets, which
  // belongs to the first row. A std::function is used because the lambda calls itself.
  std::function<void(QQuickItem*)> look = [&](QQuickItem* item) {
    for (AppAction* action : item->findChildren<AppAction*>(Qt::FindDirectChildrenOnly))
      if (!removeAction && action->label() == "Remove") removeAction = action;
    for (QQuickItem* child : item->childItems()) look(child);
  };
  look(window.window()->contentItem());
  ASSERT_NE(removeAction, nullptr);
  AppActionBarModel bar;
  bar.press(removeAction, window.window()->contentItem());
  QTest::qWait(300);
  QObject* question = openDialogOf(window.window()->contentItem());
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(question->property("title").toString(), "Remove printer?");
  EXPECT_EQ(question->property("message").toString(), "\"Kitchen <b>Star</b>\" will be removed.");
  window.shot("RemoveQuestion");
  // Answers the question with false, as its cancel button would. The dialog's function is called
  // by name and takes a QVariant, so the argument has to be wrapped as one; the waits after it let
  // the answer reach the panel before the printers are counted.
  QMetaObject::invokeMethod(question, "finish", Q_ARG(QVariant, false));
  QTest::qWait(300);
  cloud::testing::settle();
  EXPECT_EQ(panel->printers().size(), 2u);
  EXPECT_FALSE(window.toasts()->hasToast()) << "a cancelled removal says nothing";
}

// The form is filled in but not saved, so the test print works from what is typed. Choosing a
// Windows printer leads to the print dialog, and when no dialog opens the failure message shows
// the toast that came instead.
TEST(PrinterSetupDialogs, AFullPageTestOpensOurPrintDialogAndCancelSaysSo) {
  PrinterSetupWorld world;
  PrinterSetupWindow window(world, 1280, 720, R"(
        PrinterFormDialog { id: form; parent: win.contentItem
            Component.onCompleted: Qt.callLater(open) })");
  ASSERT_TRUE(window.ok());
  auto* form = window.find<PrinterFormModel>();
  ASSERT_NE(form, nullptr);
  form->setName("Office");
  form->chooseWindowsPrinter("q", "Queue");
  form->testPrint();
  QTest::qWait(300);
  QObject* dialog = openDialogOf(window.window()->contentItem());
  ASSERT_NE(dialog, nullptr) << window.toasts()->text().toStdString();
  EXPECT_EQ(dialog->property("title").toString(), "Print");
  EXPECT_EQ(dialog->property("submitLabel").toString(), "Print");
  window.shot("PrintDialog");
  // An empty QVariant stands for a cancelled dialog, where the remove question used false. The
  // form must then say so in a toast and drop its testing state, or it would go on looking busy.
  QMetaObject::invokeMethod(dialog, "finish", Q_ARG(QVariant, QVariant()));
  QTest::qWait(300);
  EXPECT_EQ(window.toasts()->text(), "The print was cancelled or didn't finish.");
  EXPECT_FALSE(form->testing());
}

// Where the dialog's scrolling body sits in the window, and how far it is scrolled.
QQuickItem* scrollerOf(QQuickItem* inside) {
  // Climbs the visual parents from the item, leaving out the item itself. The class is matched by
  // name because QQuickFlickable is not in Qt's public C++ headers. The result is null when
  // nothing around the item scrolls.
  QQuickItem* scroller = inside->parentItem();
  while (scroller && !scroller->inherits("QQuickFlickable")) scroller = scroller->parentItem();
  return scroller;
}

// The visible item showing exactly `text`, popups included.
QQuickItem* shownText(QQuickItem* item, const QString& text) {
  // An invisible item ends the search of its whole branch, so text in a closed dialog or a hidden
  // page is not found. The search is depth first and the text must match in full.
  if (!item->isVisible()) return nullptr;
  if (item->property("text").toString() == text) return item;
  for (QQuickItem* child : item->childItems())
    if (QQuickItem* found = shownText(child, text)) return found;
  return nullptr;
}

// The scrolling piece every dialog body uses: "Add Printer" opened by a click over a scrolling
// Settings page, straight from the page at 1280x720 and from the "Manage Printers" dialog on a
// 1024x600 terminal (a dialog over a dialog, where Qt let the dialog beneath swallow the wheel),
// with "80mm Receipt" chosen so that the address and port sit below the fold. The wheel enters as
// the window system gives it, at the top, the middle, over a choice card and near the foot of the
// dialog: each turn scrolls the dialog and never the page behind it. A field that takes the
// keyboard focus comes into view.
TEST(PrinterSetupDialogs, TheWheelScrollsTheDialogAtEveryPointAndNeverThePageBehind) {
  // In both cases the page behind is taller than its window, 2400 against 600 in the second, so it
  // could scroll if the wheel reached it. On a page that fits, the check that it stayed at 0 would
  // prove nothing.
  const struct {
    QSize size;
    const char* body;
  } cases[] = {
      {QSize(1280, 720), R"(
        AppScrollArea { objectName: "settingsPage"; anchors.fill: parent; contentHeight: panel.height + 1600
            PrinterSetupPanel { id: panel; x: 16; y: 16; width: Math.min(720, win.width - 32) } })"},
      {QSize(1024, 600), R"(
        AppScrollArea { objectName: "settingsPage"; anchors.fill: parent; contentHeight: 2400 }
        PrinterSetupDialog { parent: win.contentItem; Component.onCompleted: Qt.callLater(open) })"},
  };
  for (const auto& c : cases) {
    const QSize size = c.size;
    SCOPED_TRACE(size.width());
    PrinterSetupWorld world;
    PrinterSetupWindow window(world, size.width(), size.height(), c.body);
    ASSERT_TRUE(window.ok());
    QQuickWindow* win = window.window();
    QQuickItem* page = window.find<QQuickItem>("settingsPage");
    ASSERT_NE(page, nullptr);
    // Popups are not inside the page's own branch, so the search starts from the topmost item to
    // take in both the page and the dialogs over it.
    QQuickItem* top = win->contentItem();
    while (top->parentItem()) top = top->parentItem();
    QQuickItem* add = nullptr;
    // The button may not be there at once: in the second case it belongs to a dialog that opens
    // after the window is complete. The search is repeated for up to three seconds, and a failure
    // lists the texts that were on show.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (add = shownText(top, QStringLiteral("Add Printer"))) != nullptr; }, 3000))
        << testing::shownTexts(win).join(QStringLiteral(" | ")).toStdString();
    const QPointF at = add->mapToScene(QPointF(add->width() / 2, add->height() / 2));
    // A press reports the left button as held and a release reports no button held, while both
    // name the left button as the one that changed. The pair goes to the window at the label's
    // centre, so the normal delivery decides which item is clicked.
    for (const auto& [type, buttons] : {std::pair{QEvent::MouseButtonPress, Qt::MouseButtons(Qt::LeftButton)},
                                        std::pair{QEvent::MouseButtonRelease, Qt::MouseButtons()}}) {
      QMouseEvent click(type, at, win->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
      QCoreApplication::sendEvent(win, &click);
    }
    auto* form = window.find<PrinterFormModel>();
    // The form is looked up anew on each pass, since it may come into being only after the click
    // has been handled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (form = window.find<PrinterFormModel>()) != nullptr; }, 3000));
    form->selectFormat(1);
    form->selectConnection(1);
    QTest::qWait(400);
    auto* port = window.find<QQuickItem>("printerPortInput");
    ASSERT_NE(port, nullptr);
    QQuickItem* scroller = scrollerOf(port);
    ASSERT_NE(scroller, nullptr);
    // Both rectangles are put into scene coordinates, where the viewport stays still while the
    // field moves with the content. The whole field has to lie inside: one that is cut off at the
    // edge does not count as in view.
    const auto inView = [&](QQuickItem* item) {
      const QRectF view = scroller->mapRectToScene(QRectF(0, 0, scroller->width(), scroller->height()));
      const QRectF field = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
      return view.contains(field);
    };
    // This is a condition for the rest of the case. Were the port visible from the start, the
    // focus check at the end would pass without any scrolling.
    ASSERT_FALSE(inView(port)) << "the port field should start below the fold at this size";
    window.shot(QStringLiteral("FormReceiptBelowTheFold"));

    QQuickItem* bar = nullptr;
    // The bar is a direct visual child of the flickable and does not scroll with its content, so
    // looking through the immediate children is enough.
    for (QQuickItem* child : scroller->childItems())
      if (child->inherits("QQuickScrollBar")) bar = child;
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_GT(bar->opacity(), 0.5) << "the bar shows while the content overflows, not only while it moves";

    const QRectF area = scroller->mapRectToScene(QRectF(0, 0, scroller->width(), scroller->height()));
    const QQuickItem* card = shownText(top, QStringLiteral("80mm Receipt"));
    ASSERT_NE(card, nullptr);
    // These positions are worked out while the body is at its top. The choice card moves with the
    // content, so its point stays right because each pass starts again from contentY 0.
    const struct {
      const char* where;
      QPointF at;
    } points[] = {
        {"the top of the body", area.topLeft() + QPointF(area.width() / 2, 8)},
        {"the middle", area.center()},
        {"a choice card", card->mapToScene(QPointF(card->width() / 2, card->height() / 2))},
        {"the foot of the body", area.bottomLeft() + QPointF(24, -8)},
    };
    for (const auto& point : points) {
      SCOPED_TRACE(point.where);
      // Back to the top before each turn. Otherwise the distance left from the previous point
      // could already be over 50 and satisfy the check without the wheel doing anything.
      scroller->setProperty("contentY", 0);
      QTest::qWait(50);
      testing::turnWheelThroughWindow(win, point.at, -3);
      EXPECT_TRUE(QTest::qWaitFor([&] { return scroller->property("contentY").toReal() > 50; }, 2000))
          << "the wheel moved the dialog by " << scroller->property("contentY").toReal();
      EXPECT_EQ(page->property("contentY").toReal(), 0) << "the wheel scrolled the page behind the dialog";
      // The movement has to end before the next pass sets contentY to 0, or what is left of it
      // could carry the body on and blur the result for the next point.
      ASSERT_TRUE(QTest::qWaitFor([&] { return !scroller->property("moving").toBool(); }, 3000));
    }

    scroller->setProperty("contentY", 0);
    QTest::qWait(50);
    ASSERT_FALSE(inView(port));
    // Focus is given with the Tab reason, as if the user had moved there by keyboard. Nothing else
    // scrolls the body here, so the field can come into view only through its taking the focus.
    port->forceActiveFocus(Qt::TabFocusReason);
    EXPECT_TRUE(QTest::qWaitFor([&] { return inView(port); }, 2000)) << "the focused port field stayed hidden";
    window.shot(QStringLiteral("FormReceiptPortFocused"));
  }
}

}  // namespace
}  // namespace quorvel

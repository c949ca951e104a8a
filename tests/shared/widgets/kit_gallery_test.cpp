// Every kit component instantiated offscreen with sample content; a screenshot of each goes
// to the test output folder, and any QML warning fails the test.
#include "support/layout_check.h"
#include "support/test_paths.h"
#include "support/sample_window.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace quorvel {
namespace {

// One gallery entry, written as a QML snippet. It passes through the test file in a fixed path:
// allShots pairs it with each width, wrap puts window QML around it, and the KitGallery test
// creates, checks and photographs the result. Both members point at string literals, so copies are
// cheap and stay valid for the whole run.
struct Sample {
  // Goes into the document's URL, the screenshot's file name and the gtest parameter name. It must
  // therefore be unique in the table and hold only letters, digits or underscores, as gtest
  // rejects other characters and repeated names. "Toast" at 1280 becomes kit_Toast_1280.png and
  // the test suffix Toast_1280.
  const char* name;
  // May hold several top-level objects, as AsyncDataViewStates does with its facts beside a Flow.
  // Bodies use win and toasts without declaring them, so the QML that wrap puts around them has to
  // supply both.
  const char* body;  // laid out against the window's width (`win.width`)
};

const Sample kSamples[] = {
    {"ActionBarRegular", R"(
        AppActionBar {
            x: 20; y: 20; width: Math.min(640, win.width - 40)
            note: "Choose a table first."
            actions: [
                AppAction { label: "Save"; kind: AppAction.Main; handler: function() {} },
                AppAction { label: "Void"; kind: AppAction.Risky; icon: "delete"; handler: function() {} },
                AppAction { label: "Print"; kind: AppAction.Action; icon: "print"; handler: function() {} },
                AppAction { label: "Cancel"; kind: AppAction.Dismiss; handler: function() {} },
                AppAction { label: "Disabled"; kind: AppAction.Action }
            ]
        })"},
    {"ActionBarBusy", R"(
        Column {
            x: 20; y: 20; width: Math.min(640, win.width - 40); spacing: 24
            AppActionBar {
                width: parent.width
                busy: true
                actions: [
                    AppAction { label: "Delete"; kind: AppAction.RiskCheck; handler: function() {} },
                    AppAction { label: "Printing"; kind: AppAction.Action; busy: true; handler: function() {} },
                    AppAction { label: "Save"; kind: AppAction.Main; handler: function() {} },
                    AppAction { label: "Close"; kind: AppAction.Dismiss; handler: function() {} }
                ]
            }
            AppActionBar {
                width: parent.width
                size: AppActionBarModel.Compact
                actions: [
                    AppAction { label: "Sending"; kind: AppAction.Main; icon: "print"; busy: true; handler: function() {} },
                    AppAction { label: "Removing"; kind: AppAction.RiskCheck; busy: true },
                    AppAction { label: "Exporting"; kind: AppAction.Action; busy: true; handler: function() {} }
                ]
            }
            AppActionBar {
                width: parent.width
                size: AppActionBarModel.Finishing
                busy: true
                actions: [ AppAction { label: "Cash Out"; kind: AppAction.Main; handler: function() {} } ]
            }
            AppActionBar {
                size: AppActionBarModel.Icons
                busy: true
                actions: [ AppAction { label: "Edit"; icon: "edit"; handler: function() {} } ]
            }
        })"},
    {"ActionBarFinishing", R"(
        AppActionBar {
            x: 20; y: 20; width: Math.min(420, win.width - 40)
            size: AppActionBarModel.Finishing
            actions: [
                AppAction { label: "Sign Out"; kind: AppAction.Risky; handler: function() {} },
                AppAction { label: "Update Now"; kind: AppAction.Main; icon: "update"; handler: function() {} },
                AppAction { label: "Not Now"; kind: AppAction.Dismiss; handler: function() {} }
            ]
        })"},
    {"ActionBarIcons", R"(
        AppActionBar {
            x: 20; y: 20; width: Math.min(300, win.width - 40)
            size: AppActionBarModel.Icons
            actions: [
                AppAction { label: "Edit"; icon: "edit"; handler: function() {} },
                AppAction { label: "Delete"; kind: AppAction.Risky; icon: "delete"; handler: function() {} },
                AppAction { label: "Print"; icon: "print" },
                AppAction { label: "Remove"; kind: AppAction.Risky; icon: "remove" }
            ]
        })"},
    {"Icons", R"(
        Flow {
            x: 20; y: 20; width: win.width - 40; spacing: 10
            Repeater {
                model: KitRules.iconNames()
                delegate: Column {
                    width: 118; spacing: 4
                    AppIcon { anchors.horizontalCenter: parent.horizontalCenter; name: modelData; size: 28; color: AppTheme.ink }
                    Text {
                        width: parent.width; horizontalAlignment: Text.AlignHCenter; wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                        text: modelData; textFormat: Text.PlainText; color: AppTheme.muted; font.pixelSize: 12
                    }
                }
            }
        })"},
    {"BodyText", R"(
        Column {
            x: 20; y: 20; width: Math.min(640, win.width - 40); spacing: 12
            Text {
                width: parent.width; wrapMode: Text.Wrap; textFormat: Text.PlainText; color: AppTheme.ink
                text: "Free text that sets no font of its own: notes on an order, a customer's address, the message of a notice. Staff read it at arm's length."
            }
            Text {
                width: parent.width; wrapMode: Text.Wrap; textFormat: Text.PlainText; color: AppTheme.ink
                text: "Table 12 \u2022 2 orders \u2022 No onions, extra lemon. Allergies: sesame."
            }
            AsyncText { fact: name; what: "the restaurant name" }
            AsyncText { fact: loadingPrice; what: "the price" }
            AsyncFact { id: name; Component.onCompleted: setKnown("The Olive Tree") }
            AsyncFact { id: loadingPrice }
            Row {
                spacing: 16
                PriceText { amount: 4.5; showPlus: true }
                PriceText { amount: 1284.5; font.pixelSize: 18; font.bold: true }
                AnswerOwnPriceText { ownPrice: 1; defaultPrice: 0.5 }
            }
        })"},
    {"FieldsInAForm", R"(
        AppForm {
            id: form
            x: 20; y: 20; width: Math.min(420, win.width - 40); height: 240
            Column {
                width: parent.width
                spacing: 16
                AppField {
                    width: parent.width; label: "Table name"; required: true
                    error: "Enter a name."
                    AppTextField { width: parent.width; placeholderText: "e.g. Window 4" }
                }
                AppField {
                    width: parent.width; label: "Seats"; liveError: "Use a whole number."
                    AppTextField { width: parent.width; text: "4.5" }
                }
            }
            Component.onCompleted: form.attempt()
        })"},
    {"Toast", R"(
        Component.onCompleted: toasts.showSuccess("Sales exported to Documents \u203a Quorvel Sales Data.")
    )"},
    {"ToastError", R"(
        Component.onCompleted: toasts.showError("Couldn't update sales records. Try again. If this keeps happening, email support.")
    )"},
    {"NoticeDialog", R"(
        AppNoticeDialog {
            parent: win.contentItem
            title: "Update to v2.3.0"
            message: "A new version of Quorvel is ready."
            icon: "update"
            buttonLabel: "OK"
            Text { width: parent.width; wrapMode: Text.Wrap; text: "Your sales records stay on this till."; color: AppTheme.ink }
            Component.onCompleted: Qt.callLater(open)
        })"},
    {"FormDialogWithoutSubmit", R"(
        AppFormDialog {
            parent: win.contentItem
            title: "Rename table"
            formNote: "Only the owner can rename tables."
            submitLabel: "Save"
            AppField { width: parent.width; label: "Name"; AppTextField { width: parent.width; text: "Patio 2" } }
            Component.onCompleted: Qt.callLater(open)
        })"},
    {"FormDialogBusy", R"(
        AppFormDialog {
            parent: win.contentItem
            title: "Rename table"
            submitLabel: "Save"
            submitHandler: function() {}
            busy: true
            AppField { width: parent.width; label: "Name"; AppTextField { width: parent.width; text: "Patio 2" } }
            Component.onCompleted: Qt.callLater(open)
        })"},
    {"ConfirmationDialogRisky", R"(
        AppConfirmationDialog {
            parent: win.contentItem
            title: "Sign out?"
            message: "Sign out of this device?"
            confirmLabel: "Sign Out"
            icon: "logout"
            risky: true
            Component.onCompleted: Qt.callLater(open)
        })"},
    {"ConfirmationDialogPlain", R"(
        AppConfirmationDialog {
            parent: win.contentItem
            title: "Import your menu with AI?"
            message: "Create your menu from photos or a PDF. Everything can be reviewed and edited before it's added."
            confirmLabel: "Import Now"
            cancelLabel: "Not Now"
            icon: "sparkle"
            Component.onCompleted: Qt.callLater(open)
        })"},
    {"RiskReasonDialog", R"(
        RiskReasonDialog {
            parent: win.contentItem
            title: "Void this ticket?"
            message: "The kitchen will be told."
            confirmLabel: "Void Ticket"
            icon: "delete"
            hint: "e.g. wrong item, customer cancelled"
            notice: "Refund \u00a312.40 to the customer."
            Component.onCompleted: Qt.callLater(open)
        })"},
    {"DialogFullScreen", R"(
        AppFormDialog {
            parent: win.contentItem
            title: "Table details"
            frameWidth: 480
            submitHandler: function() {}
            AppField { width: parent.width; label: "Name"; required: true; AppTextField { width: parent.width } }
            Component.onCompleted: Qt.callLater(open)
        })"},
    {"AsyncDataViewStates", R"(
        AsyncFact { id: loading }
        AsyncFact { id: known; Component.onCompleted: setKnown("Loaded tables") }
        Flow {
            x: 20; y: 20; width: win.width - 40; spacing: 20
            AsyncDataView { width: 220; height: 200; fact: loading }
            AsyncDataView {
                width: 220; height: 200; fact: known
                loaded: Component { Text { text: "Loaded tables"; color: AppTheme.ink } }
            }
            AsyncDataView {
                id: failed
                width: 300; height: 240; source: AsyncDataSource.Ledger
                errorTitle: "Couldn't load the tables"
                onRetry: {}
                fact: failedFact
            }
        }
        AsyncFact { id: failedFact; objectName: "failedFact" }
    )"},
    {"LoadingScreen", R"(
        AppLoadingScreen { anchors.fill: parent; message: "Starting Quorvel..." }
    )"},
    {"LoadingOverlay", R"(
        AppLoadingOverlay {
            anchors.fill: parent
            busy: true
            message: "Saving..."
            Rectangle { width: win.width; height: win.height; color: AppTheme.pageBackground
                Text { x: 20; y: 20; text: "The form underneath"; color: AppTheme.ink } }
        }
    )"},
    {"StartRefusedScreen", R"(
        AppStartRefusedScreen {
            anchors.fill: parent
            message: "This till holds the sales records of another restaurant. Email support to move them."
        }
    )"},
    {"CardsAndRows", R"(
        Column {
            x: 20; y: 20; width: win.width - 40; spacing: 14
            CardGrid {
                width: parent.width
                StatCard { title: "Today's Sales"; value: "\u00a31,284.50"; subtitle: "Paid bills and takeout"; icon: "money" }
                StatCard { title: "Orders"; value: "42"; subtitle: "Confirmed today"; icon: "receipt" }
                StatCard { title: "Open Tables"; value: "5"; subtitle: "Tables in use"; icon: "table" }
                StatCard { title: "Kitchen Queue"; value: "3"; subtitle: "Orders not paid yet"; icon: "restaurant" }
            }
            StatusRow {
                width: parent.width; icon: "check"; color: AppTheme.success
                title: "Kitchen printer"; subtitle: "Ready"; actionLabel: "Test"; action: function() {}
            }
            StatusRow {
                width: parent.width; icon: "warning"; color: AppTheme.warning
                title: "Receipt printer"; subtitle: "Out of paper"
            }
            PageStrip {
                width: parent.width; icon: "sun"; title: "No business day open"
                message: "Cash in to start taking orders."
                actions: [ AppAction { label: "Cash In"; kind: AppAction.Main; handler: function() {} } ]
            }
        }
    )"},
    // Laid out first at a width of another column count, then given the window's, as a screen's
    // first showing does while the shell settles: every card ends inside the window.
    {"CardGridResized", R"(
        Item {
            id: holder
            x: 20; y: 20; width: 450; height: 260
            CardGrid {
                width: holder.width
                StatCard { title: "Today's Sales"; value: "\u00a31,284.50"; subtitle: "Paid bills and takeout"; icon: "money" }
                StatCard { title: "Orders"; value: "42"; subtitle: "Confirmed today"; icon: "receipt" }
                StatCard { title: "Open Tables"; value: "5"; subtitle: "Tables in use"; icon: "table" }
                StatCard { title: "Kitchen Queue"; value: "3"; subtitle: "Orders not paid yet"; icon: "restaurant" }
            }
            Timer { running: true; interval: 50; onTriggered: holder.width = Qt.binding(function() { return win.width - 40 }) }
        }
    )"},
    {"Pickers", R"(
        Column {
            x: 20; y: 20; width: Math.min(420, win.width - 40); spacing: 16
            AppField {
                width: parent.width; label: "Country"; required: true
                AppComboBox { width: parent.width; iconName: "globe"; model: ["United Kingdom", "Ireland"]; currentIndex: 0 }
            }
            AppField {
                width: parent.width; label: "Category"
                AppComboBox { width: parent.width; model: ["Starters", "Mains"]; currentIndex: -1; displayText: currentIndex < 0 ? "" : currentText }
            }
            AppComboBox { width: 220; model: ["42", "48"]; currentIndex: 1; enabled: false }
        }
    )"},
    {"ChoicesAndSteppers", R"(
        Column {
            x: 20; y: 20; width: win.width - 40; spacing: 14
            Flow {
                width: parent.width; spacing: 12
                ChoiceTile { label: "Cash"; icon: "cash"; selected: true }
                ChoiceTile { label: "Card"; icon: "card" }
                PresetChip { label: "\u00a320"; selected: true }
                PresetChip { label: "\u00a350" }
            }
            BagCountSelector { width: Math.min(360, parent.width); count: 2; feeText: "\u00a30.10" }
            Flow {
                width: parent.width; spacing: 20
                AppStepper { width: 240; value: 3; minimum: 1; maximum: 3 }
                AppStepper { width: 240 }
            }
        }
    )"},
    {"SectionsAndLinks", R"(
        Column {
            x: 20; y: 20; width: Math.min(560, win.width - 40); spacing: 12
            AppSection {
                width: parent.width; title: "Receipt footer"; subtitle: "Printed under every receipt."
                Text { width: parent.width; wrapMode: Text.Wrap; text: "Thank you for dining with us."; color: AppTheme.ink }
            }
            Flow {
                width: parent.width; spacing: 8
                AppLink { label: "Forgot password?"; handler: function() {} }
                AppLink { label: "Terms"; iconName: "document"; handler: function() {} }
            }
            BrandLink { Text { text: "Quorvel"; font.pixelSize: 20; font.bold: true; color: AppTheme.teal } }
            SupportContact { width: parent.width }
        }
    )"},
};

// Every sample at the till's own size and at a narrow window.
const int kWidths[] = {1280, 400};
// Only the starting height: the test makes the window taller when a sample runs past it, while the
// width under test stays as it was.
constexpr int kHeight = 720;

}  // namespace
}  // namespace quorvel

#include "core/data/business/business_settings_provider.h"
#include "core/errors/exceptions.h"
#include "core/providers/providers.h"
#include "shared/widgets/async_data_view.h"
#include "shared/widgets/provider_scope.h"

namespace quorvel {
namespace {

// The parameter of one test: a sample at one window width. Every test gets its own Shot, so a
// failure at 400 is reported apart from the same sample at 1280.
struct Shot {
  // Held by value, which copies two pointers and not the QML text.
  Sample sample;
  // The window's width in pixels. It is also the suffix of the test name and the screenshot name,
  // which keeps the two shots of a sample from overwriting each other.
  int width;
};

// Turns a shot into the text of a complete QML document. Inside namespace quorvel a bare testing
// means quorvel::testing, the project's own helpers, which is why gtest's names are written with a
// leading :: in this file.
QString wrap(const Shot& shot) { return testing::sampleWindowQml(shot.width, kHeight, shot.sample.body); }

// The restaurant the gallery's prices and money icons belong to.
AsyncValue<BusinessSettings> galleryRestaurant() {
  // Only the currency is set; the remaining settings keep their defaults, so a sample that comes
  // to depend on another setting needs it filled in here.
  BusinessSettings settings;
  settings.currencyCode = "GBP";
  // This literal is not raw, so the compiler turns the escape into the pound sign. In the samples
  // the same escape is left for QML to decode.
  settings.currencySymbol = "\u00a3";
  // Given as data that is already there, so prices have their currency from the first layout and
  // no shot depends on how long a load takes.
  return AsyncValue<BusinessSettings>::data(settings);
}

// Holds no state on purpose: the container, engine and window are locals of the test body, so
// nothing carries over from one shot to the next, and the order in which they are declared decides
// the order in which they are destroyed.
class KitGallery : public ::testing::TestWithParam<Shot> {};

// Creates the window in two halves so that the providers are in place before the sample completes,
// lets the event loop run until the sample has settled, fits the window's height to the content
// and hands it to the layout check and screenshot helper.
TEST_P(KitGallery, LoadsWithoutWarningsAndSavesAScreenshotOfTheWholeComponent) {
  const Shot& shot = GetParam();
  // Declared first so that it is destroyed last. The window keeps a callback that returns this
  // container's address, and closing down the QML objects may still use it.
  ProviderContainer container({knownBusinessSettingsProvider.overrideWithValue(galleryRestaurant())});
  // Has to outlive the component and the root object made with it, so it is declared before both.
  QQmlEngine engine;
  // Lets the engine find QML modules that are built into the program as resources, so the imports
  // need no files on disk.
  engine.addImportPath(QStringLiteral("qrc:/"));
  QQmlComponent component(&engine);
  // The text comes from memory and no file of this name is read. The URL is what QML warnings and
  // errors show as their source, so naming it after the sample tells which body a message such as
  // gallery/Toast.qml:12 belongs to.
  component.setData(wrap(shot).toUtf8(), QUrl(QStringLiteral("file:///gallery/%1.qml").arg(shot.sample.name)));
  // beginCreate builds the objects but holds back their Component.onCompleted handlers until
  // completeCreate, which leaves a gap for installing the container. The caller owns the returned
  // object, hence the unique_ptr.
  std::unique_ptr<QObject> root(component.beginCreate(engine.rootContext()));
  // The root is null when the body doesn't compile, for instance after a misspelt property or an
  // unknown type. The assertion prints the engine's own message and leaves the test before the
  // null pointer is used.
  ASSERT_TRUE(root) << component.errorString().toStdString();
  // A second, non-owning view of the same object: root still deletes it. The cast gives null if
  // the wrapped document's outermost object isn't a window.
  auto* window = qobject_cast<QQuickWindow*>(root.get());
  ASSERT_NE(window, nullptr);
  // Must come before completeCreate: a component that looks up a provider while it completes would
  // otherwise find no container. The lambda captures by reference, so it is valid only as long as
  // the local container lives.
  provider_scope::install(*window, [&container] { return &container; });
  // Runs the held-back Component.onCompleted handlers: known facts get their values, the form
  // makes its attempt and the toasts are shown. Dialogs only queue their opening here, as
  // Qt.callLater waits for the event loop.
  component.completeCreate();
  // Failures are set from C++ only.
  if (auto* failed = root->findChild<AsyncFact*>(QStringLiteral("failedFact")))
    failed->setFailed(std::make_exception_ptr(
        FriendlyMessageException("Can't reach the server. Check your network and try again.")));
  // qWait keeps processing events, so this is also when the queued dialogs open and the 50 ms
  // timer of CardGridResized fires. A wait shorter than that timer would photograph the grid at
  // its first width of 450.
  QTest::qWait(400);  // enter animations run to their end
  // A component taller than the window grows the window, so the shot shows all of it.
  qreal bottom = 0;
  // Read as a property because ApplicationWindow has a contentItem of its own, while
  // QQuickWindow::contentItem() in C++ returns the outer root item that contains it. If the
  // property were absent the cast would give null, which the next assertion catches.
  auto* content = qvariant_cast<QQuickItem*>(root->property("contentItem"));  // the application window's own
  ASSERT_NE(content, nullptr);
  // Looks at direct children only, so a sample's outermost item must be as tall as what it
  // contains. A Column at y 20 with a height of 900 gives a bottom of 920. Hidden items don't
  // count, and with no visible item the bottom stays 0 and the window keeps its size.
  for (const QQuickItem* item : content->childItems())
    if (item->isVisible()) bottom = std::max(bottom, item->y() + item->height());
  // Strictly greater, so a screen that fills its parent, whose bottom equals the window's height,
  // doesn't make the window grow.
  if (bottom > window->height()) {
    // Rounds up so that no part of a pixel row is lost, then adds 20 below, the same gap many
    // samples leave above. A bottom of 920.5 gives a height of 941. The width is passed unchanged,
    // as a new one would lay the sample out afresh.
    window->resize(window->width(), int(std::ceil(bottom)) + 20);
    // The new size reaches the scene through events, so the loop has to run again before the shot,
    // or it could still show the old height.
    QTest::qWait(100);
  }
  // Built from both halves of the parameter, for example kit_Icons_400.png, so no two shots share
  // a file.
  const QString name = QStringLiteral("kit_%1_%2.png").arg(shot.sample.name).arg(shot.width);
  // Every sample, the grid that changed its column count and the pickers among them, holds every
  // rule of the layout check.
  quorvel::testing::saveRenderShot(window, name);
}

// Pairs every sample with every width, keeping the two widths of a sample next to each other:
// Toast at 1280, then Toast at 400. gtest calls this while it registers the tests, before any of
// them runs, so it must not rely on anything a test sets up.
std::vector<Shot> allShots() {
  std::vector<Shot> shots;
  for (const Sample& sample : kSamples)
    for (int width : kWidths) shots.push_back({sample, width});
  return shots;
}

INSTANTIATE_TEST_SUITE_P(Components, KitGallery, ::testing::ValuesIn(allShots()),
                         [](const ::testing::TestParamInfo<Shot>& info) {
                           // Replaces gtest's default running number, which would shift whenever a
                           // sample is inserted. The first piece is made a std::string because two
                           // C strings can't be joined with +.
                           return std::string(info.param.sample.name) + "_" + std::to_string(info.param.width);
                         });

}  // namespace
}  // namespace quorvel

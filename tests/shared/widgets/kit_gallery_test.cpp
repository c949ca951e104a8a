// Every kit component instantiated offscreen with sample content; a screenshot of each goes
// to the test output folder, and any QML warning fails the test.
#include "support/test_paths.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace quorvel {
namespace {

struct Sample {
  const char* name;
  int width, height;
  const char* body;
};

const Sample kSamples[] = {
    {"ActionBarRegular", 560, 150, R"(
        AppActionBar {
            x: 20; y: 20; width: 520
            note: "Choose a table first."
            actions: [
                AppAction { label: "Save"; kind: AppAction.Main; handler: function() {} },
                AppAction { label: "Void"; kind: AppAction.Risky; icon: "delete"; handler: function() {} },
                AppAction { label: "Print"; kind: AppAction.Action; icon: "print"; handler: function() {} },
                AppAction { label: "Cancel"; kind: AppAction.Dismiss; handler: function() {} },
                AppAction { label: "Disabled"; kind: AppAction.Action }
            ]
        })"},
    {"ActionBarBusyCompact", 560, 100, R"(
        AppActionBar {
            x: 20; y: 20; width: 520
            size: AppActionBarModel.Compact
            busy: true
            actions: [
                AppAction { label: "Delete"; kind: AppAction.RiskCheck; handler: function() {} },
                AppAction { label: "Printing"; kind: AppAction.Action; busy: true; handler: function() {} },
                AppAction { label: "Close"; kind: AppAction.Dismiss; handler: function() {} }
            ]
        })"},
    {"ActionBarFinishing", 420, 170, R"(
        AppActionBar {
            x: 20; y: 20; width: 380
            size: AppActionBarModel.Finishing
            actions: [
                AppAction { label: "Sign Out"; kind: AppAction.Risky; handler: function() {} },
                AppAction { label: "Update Now"; kind: AppAction.Main; icon: "update"; handler: function() {} },
                AppAction { label: "Not Now"; kind: AppAction.Dismiss; handler: function() {} }
            ]
        })"},
    {"ActionBarIcons", 300, 90, R"(
        AppActionBar {
            x: 20; y: 20; width: 260
            size: AppActionBarModel.Icons
            actions: [
                AppAction { label: "Edit"; icon: "edit"; handler: function() {} },
                AppAction { label: "Delete"; kind: AppAction.Risky; icon: "delete"; handler: function() {} },
                AppAction { label: "Print"; icon: "print" },
                AppAction { label: "Remove"; kind: AppAction.Risky; icon: "remove" }
            ]
        })"},
    {"FieldsInAForm", 420, 260, R"(
        AppForm {
            id: form
            x: 20; y: 20; width: 380; height: 220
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
    {"Toast", 520, 140, R"(
        Component.onCompleted: toasts.showSuccess("Sales exported to Documents \u203a Quorvel Sales Data.")
    )"},
    {"ToastError", 520, 140, R"(
        Component.onCompleted: toasts.showError("Couldn't update sales records. Try again. If this keeps happening, email support.")
    )"},
    {"NoticeDialog", 520, 360, R"(
        AppNoticeDialog {
            parent: win.contentItem
            title: "Update to v2.3.0"
            message: "A new version of Quorvel is ready."
            icon: "update"
            buttonLabel: "OK"
            Text { width: parent.width; wrapMode: Text.Wrap; text: "Your sales records stay on this till."; color: AppTheme.ink }
            Component.onCompleted: Qt.callLater(open)
        })"},
    {"FormDialogWithoutSubmit", 560, 380, R"(
        AppFormDialog {
            parent: win.contentItem
            title: "Rename table"
            formNote: "Only the owner can rename tables."
            submitLabel: "Save"
            AppField { width: parent.width; label: "Name"; AppTextField { width: parent.width; text: "Patio 2" } }
            Component.onCompleted: Qt.callLater(open)
        })"},
    {"ConfirmationDialogRisky", 520, 320, R"(
        AppConfirmationDialog {
            parent: win.contentItem
            title: "Sign out?"
            message: "Sign out of this device?"
            confirmLabel: "Sign Out"
            icon: "logout"
            risky: true
            Component.onCompleted: Qt.callLater(open)
        })"},
    {"ConfirmationDialogPlain", 520, 320, R"(
        AppConfirmationDialog {
            parent: win.contentItem
            title: "Import your menu with AI?"
            message: "Create your menu from photos or a PDF. Everything can be reviewed and edited before it's added."
            confirmLabel: "Import Now"
            cancelLabel: "Not Now"
            icon: "sparkle"
            Component.onCompleted: Qt.callLater(open)
        })"},
    {"RiskReasonDialog", 520, 460, R"(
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
    {"DialogFullScreen", 560, 520, R"(
        AppFormDialog {
            parent: win.contentItem
            title: "Table details"
            frameWidth: 480
            submitHandler: function() {}
            AppField { width: parent.width; label: "Name"; required: true; AppTextField { width: parent.width } }
            Component.onCompleted: Qt.callLater(open)
        })"},
    {"AsyncDataViewStates", 760, 260, R"(
        AsyncFact { id: loading }
        AsyncFact { id: known; Component.onCompleted: setKnown("Loaded tables") }
        Row {
            x: 20; y: 20; spacing: 20
            AsyncDataView { width: 220; height: 200; fact: loading }
            AsyncDataView {
                width: 220; height: 200; fact: known
                loaded: Component { Text { text: "Loaded tables"; color: AppTheme.ink } }
            }
            AsyncDataView {
                id: failed
                width: 260; height: 220; source: AsyncDataSource.Ledger
                errorTitle: "Couldn't load the tables"
                retry: function() {}
                fact: failedFact
            }
        }
        AsyncFact { id: failedFact; objectName: "failedFact" }
    )"},
    {"AsyncText", 360, 120, R"(
        AsyncFact { id: name; Component.onCompleted: setKnown("The Olive Tree") }
        AsyncFact { id: price }
        Column {
            x: 20; y: 20; spacing: 8
            AsyncText { fact: name; what: "the restaurant name"; font.pixelSize: 16 }
            AsyncText { fact: price; what: "the price" }
        }
    )"},
    {"LoadingScreen", 480, 360, R"(
        AppLoadingScreen { anchors.fill: parent; message: "Starting Quorvel..." }
    )"},
    {"LoadingOverlay", 480, 360, R"(
        AppLoadingOverlay {
            anchors.fill: parent
            busy: true
            message: "Saving..."
            Rectangle { width: 480; height: 360; color: AppTheme.pageBackground
                Text { x: 20; y: 20; text: "The form underneath"; color: AppTheme.ink } }
        }
    )"},
    {"StartRefusedScreen", 640, 420, R"(
        AppStartRefusedScreen {
            anchors.fill: parent
            message: "This till holds the sales records of another restaurant. Email support to move them."
        }
    )"},
    {"SmallControls", 760, 700, R"(
        Column {
            x: 20; y: 20; width: 720; spacing: 14
            CardGrid {
                width: parent.width
                StatCard { title: "Sales"; value: "\u00a31,284.50"; subtitle: "42 orders today"; icon: "chart" }
                StatCard { title: "Cash"; value: "\u00a3310.00"; subtitle: "In the drawer"; icon: "cash" }
                StatCard { title: "Cards"; value: "\u00a3974.50"; subtitle: "Settled by card"; icon: "card" }
            }
            StatusRow {
                width: parent.width; icon: "check"; color: AppTheme.success
                title: "Kitchen printer"; subtitle: "Ready"; actionLabel: "Test"; action: function() {}
            }
            Row {
                spacing: 12
                ChoiceTile { label: "Cash"; icon: "cash"; selected: true }
                ChoiceTile { label: "Card"; icon: "card" }
                PresetChip { label: "\u00a320"; selected: true }
                PresetChip { label: "\u00a350" }
            }
            BagCountSelector { width: 360; count: 2; feeText: "\u00a30.10" }
            Row {
                spacing: 20
                AppStepper { width: 240; value: 3; minimum: 1; maximum: 3 }
                AppStepper { width: 240 }
            }
            PageStrip {
                width: parent.width; icon: "sun"; title: "No business day open"
                message: "Cash in to start taking orders."
                actions: [ AppAction { label: "Cash In"; kind: AppAction.Main; handler: function() {} } ]
            }
        }
    )"},
    {"SectionsAndLinks", 560, 360, R"(
        Column {
            x: 20; y: 20; width: 520; spacing: 12
            AppSection {
                width: parent.width; title: "Receipt footer"; subtitle: "Printed under every receipt."
                Text { text: "Thank you for dining with us."; color: AppTheme.ink }
            }
            Row {
                spacing: 8
                AppLink { label: "Forgot password?"; handler: function() {} }
                AppLink { label: "Terms"; iconName: "receipt"; handler: function() {} }
            }
            BrandLink { Text { text: "Quorvel"; font.pixelSize: 20; font.bold: true; color: AppTheme.teal } }
            SupportContact { width: parent.width }
            PriceText { amount: 4.5; showPlus: true; currency: pounds; font.pixelSize: 16 }
            AnswerOwnPriceText { ownPrice: 1; defaultPrice: 0.5; currency: pounds }
            AsyncFact { id: pounds; Component.onCompleted: setKnown("\u00a3") }
        }
    )"},
};

}  // namespace
}  // namespace quorvel

#include "core/errors/exceptions.h"
#include "shared/widgets/async_data_view.h"

namespace quorvel {
namespace {

QString wrap(const Sample& sample) {
  return QStringLiteral(
             "import QtQuick\nimport QtQuick.Controls.Basic\nimport Quorvel\n"
             "ApplicationWindow {\n id: win; width: %1; height: %2; visible: true; color: AppTheme.pageBackground\n"
             " font.family: AppTheme.fontFamily\n"
             " %3\n"
             " AppToastLayer { id: toasts }\n}\n")
      .arg(sample.width)
      .arg(sample.height)
      .arg(QString::fromUtf8(sample.body));
}

class KitGallery : public ::testing::TestWithParam<Sample> {};

TEST_P(KitGallery, LoadsWithoutWarningsAndSavesAScreenshot) {
  const Sample& sample = GetParam();
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/"));
  QQmlComponent component(&engine);
  component.setData(wrap(sample).toUtf8(), QUrl(QStringLiteral("file:///gallery/%1.qml").arg(sample.name)));
  std::unique_ptr<QObject> root(component.create());
  ASSERT_TRUE(root) << component.errorString().toStdString();
  auto* window = qobject_cast<QQuickWindow*>(root.get());
  ASSERT_NE(window, nullptr);
  // Failures are set from C++ only.
  if (auto* failed = root->findChild<AsyncFact*>(QStringLiteral("failedFact")))
    failed->setFailed(std::make_exception_ptr(
        FriendlyMessageException("Can't reach the server. Check your network and try again.")));
  QTest::qWait(400);  // enter animations run to their end
  const QImage shot = window->grabWindow();
  EXPECT_FALSE(shot.isNull());
  EXPECT_TRUE(shot.save(testing::testOutputDir() + QStringLiteral("/kit_%1.png").arg(sample.name)));
}

INSTANTIATE_TEST_SUITE_P(Components, KitGallery, ::testing::ValuesIn(kSamples),
                         [](const ::testing::TestParamInfo<Sample>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorvel


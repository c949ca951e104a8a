#pragma once

// The Tables page and its layout editor over a plan of two rooms, with hooks that record what the
// page asks of the app, and a window for the flows that open dialogs.

#include "features/table_service/presentation/tables_screen_model.h"

#include "core/errors/exceptions.h"
#include "features/tables/models/table_geometry.h"
#include "features/tables/models/table_shape.h"
#include "features/tables/models/table_status.h"
#include "features/table_service/presentation/floor_view_math.h"
#include "core/providers/completer.h"
#include "shared/widgets/app_action_bar.h"
#include "shared/widgets/app_dialog.h"
#include "support/dialog_answers.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

namespace quorvel::tables_screen_testing {

// A 4-seat square table has a 3 x 3 footprint.
inline TableModel squareAt(std::string id, int column, int row, std::string roomId = "r1",
                    TableStatus status = TableStatus::available) {
  TableModel table;
  table.id = id;
  table.name = "T " + id;
  table.seats = 4;
  table.shape = TableShape::square;
  table.placement = TablePlacement{std::move(roomId), column, row, 0};
  table.status = status;
  return table;
}

inline TableModel unplaced(std::string id, std::optional<TableShape> shape = std::nullopt) {
  TableModel table;
  table.id = id;
  table.name = "T " + id;
  table.seats = 4;
  table.shape = shape;
  return table;
}

inline RoomModel room(std::string id, int position) { return RoomModel{id, " Room " + id + " ", 20, 20, position}; }

// Rooms numbered 0..n-1, so a draft without edits writes nothing.
inline FloorPlan livePlan() {
  return FloorPlan{{squareAt("a", 0, 0), squareAt("b", 3, 0, "r1", TableStatus::occupied), squareAt("d", 0, 0, "r2"),
                    unplaced("c")},
                   {room("r1", 0), room("r2", 1)}};
}

template <class T>
QCoro::Task<T> ready(T value) {
  co_return value;
}
inline QCoro::Task<void> done() { co_return; }
inline QCoro::Task<void> failing(std::string message) {
  throw FriendlyMessageException(message);
  co_return;
}
inline QCoro::Task<void> heldUntil(Completer<bool> release) {
  auto waiting = release.future();
  co_await std::move(waiting);
}

// A window whose bar runs the screen's risky actions as its buttons do, and whose dialogs the
// tests answer through their own buttons.
struct ScreenWindow {
  QQmlEngine engine;
  std::unique_ptr<QQuickWindow> window;
  QQuickItem* screen = nullptr;
  AppActionBarModel bar;

  ScreenWindow() {
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData(
        "import QtQuick\nimport QtQuick.Controls.Basic\nimport Quorvel.Kit\nimport Quorvel.TableService\n"
        "ApplicationWindow { width: 1280; height: 800; visible: true\n"
        "  AppToastLayer {}\n"
        "  Item { objectName: 'screen'; anchors.fill: parent } }\n",
        QUrl(QStringLiteral("file:///tables_screen_window.qml")));
    window.reset(qobject_cast<QQuickWindow*>(component.create()));
    screen = window->findChild<QQuickItem*>(QStringLiteral("screen"));
  }

  QObject* dialog() const { return openDialogOf(screen); }
  bool showing(const QString& title) const { return testing::dialogShowing(screen, title); }
  // The open dialog's action at `index` (a question: 0 Cancel, 1 its confirm), pressed.
  void press(int index) { testing::pressDialogAction(dialog(), index); }
  void pressInDialog(QObject* action) {
    QMetaObject::invokeMethod(dialog(), "pressAction", Q_ARG(QVariant, QVariant::fromValue(action)));
  }
  // A press of a risky action of the screen's bar: its check, its question, then its step.
  QCoro::Task<void> pressRisky(AppAction* action) { return bar.runRisky(action, screen); }
  void finish(QCoro::Task<void> flow) { QCoro::waitFor(std::move(flow)); }
};

struct Harness {
  TablesScreenModel model;
  FloorLayoutEditorModel& editor = *model.editor();
  FloorPlan live = livePlan();
  std::vector<std::pair<NotifyKind::Value, QString>> toasts;
  std::vector<FloorPlanChanges> saves;
  std::optional<std::string> saveFails;
  std::optional<Completer<bool>> saveHeld;
  std::optional<std::string> deleteRefusal;
  std::vector<std::pair<std::string, bool>> detailsShown;
  std::vector<QString> navigations;
  QString location = QStringLiteral("/tables");
  int ids = 0;

  // Edit Layout with the room widened to 24, and Done pressed: a save that waits to be released.
  void heldSaveOfOneEdit() {
    model.openEditLayout();
    editor.moveWidthSlider(24);
    saveHeld.emplace();
    editor.pressDone();
  }
  // The held save succeeds; the editor takes it once the save's wait resumes.
  void releaseSave() {
    saveHeld->complete(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !editor.saving(); }, 2000));
  }

  Harness() {
    TablesScreenHooks hooks;
    hooks.livePlan = [this] { return live; };
    hooks.toast = [this](NotifyKind::Value kind, QString text) { toasts.emplace_back(kind, text); };
    hooks.newTableId = [this] { return "new" + std::to_string(++ids); };
    hooks.newRoomId = [this] { return "room" + std::to_string(++ids); };
    hooks.checkDeletable = [this](TableModel) { return deleteRefusal ? failing(*deleteRefusal) : done(); };
    hooks.saveFloorPlan = [this](FloorPlanChanges changes) {
      saves.push_back(changes);
      if (saveHeld) return heldUntil(*saveHeld);
      return saveFails ? failing(*saveFails) : done();
    };
    hooks.showTableDetails = [this](std::string id, bool pay) {
      detailsShown.emplace_back(id, pay);
      return ready(false);
    };
    hooks.navigate = [this](QString to) { navigations.push_back(to); };
    hooks.location = [this] { return location; };
    model.useHooks(std::move(hooks));
    model.setLivePlan(live);
  }

  void setLive(FloorPlan plan) {
    live = std::move(plan);
    model.setLivePlan(live);
  }
  QString lastToast() const { return toasts.empty() ? QString() : toasts.back().second; }
};

// The shown plan is a fresh value each call: keep it while reading a table of it.
inline std::optional<TableModel> shownTable(const TablesScreenModel& model, const std::string& id) {
  const FloorPlan plan = model.shownPlan();
  const TableModel* table = plan.table(id);
  return table ? std::optional(*table) : std::nullopt;
}

inline std::vector<bool> chipOpenMarks(const TablesScreenModel& model) {
  std::vector<bool> out;
  for (const RoomChipRow& chip : model.chips()->rows()) out.push_back(chip.openBill);
  return out;
}

// The drop outline as one line: "none", or "fits"/"blocked" with its cells.
inline QString outlineOf(const FloorLayoutEditorModel& editor) {
  const QVariantMap outline = editor.dropOutline();
  if (!outline.value("shown").toBool()) return "none";
  return QStringLiteral("%1 %2,%3 %4x%5")
      .arg(outline.value("fits").toBool() ? "fits" : "blocked")
      .arg(outline.value("x").toInt())
      .arg(outline.value("y").toInt())
      .arg(outline.value("width").toInt())
      .arg(outline.value("height").toInt());
}

inline std::vector<std::string> idsOf(const std::vector<TableModel>& tables) {
  std::vector<std::string> out;
  for (const TableModel& each : tables) out.push_back(each.id);
  return out;
}

}  // namespace quorvel::tables_screen_testing

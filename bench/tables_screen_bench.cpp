// The Tables page drawing a plan of 20 rooms x 20 tables. Each figure is printed beside its
// baseline, measured in the same run with rounds interleaved:
// - switching rooms (the chip's tap to the next frame) against a window swapping as many plain
//   rectangles, each with a text, as the room has tables. Target: at most 3x.
// - one table's status change to the next frame against recolouring one of those rectangles.
//   Target: at most 2x.
// - one drag-preview step (a place tried on the draft) on the 400-table plan against a 40-table
//   plan: the step should grow with the room's tables, not with the whole plan. Target: at most 15x.
// - that step on the 400-table plan against a bare one: the dragged table's box at the pointer's
//   cell tried against the room's bounds and the boxes of the room's other tables, kept as plain
//   rectangles. Target: at most 50x; ours also applies the place to the draft, so the
//   step's rules are the save's rules, and a step far under a frame (16 ms) is all a drag needs.
#include "features/tables/models/floor_plan.h"
#include "features/tables/models/table_status.h"
#include "features/table_service/presentation/floor_view_math.h"
#include "features/table_service/presentation/tables_screen_model.h"

#include "interleaved.h"
#include "screen_application.h"

#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace quorvel;

FloorPlan benchPlan(int roomCount, int tablesPerRoom) {
  FloorPlan plan;
  const TableShape shapes[] = {TableShape::round, TableShape::square, TableShape::long_};
  for (int r = 0; r < roomCount; ++r) {
    const std::string roomId = "r" + std::to_string(r);
    plan.rooms.push_back(RoomModel{roomId, "Room " + std::to_string(r + 1), 40, 30, r});
    for (int t = 0; t < tablesPerRoom; ++t) {
      TableModel table;
      table.id = roomId + "t" + std::to_string(t);
      table.name = "Table " + std::to_string(r * tablesPerRoom + t + 1);
      table.seats = 4;
      table.shape = shapes[t % 3];
      // Five to a row, 8 cells apart: no two overlap.
      table.placement = TablePlacement{roomId, (t % 5) * 8, (t / 5) * 7, 0};
      table.status = t % 4 == 0 ? TableStatus::occupied : t % 4 == 1 ? TableStatus::reserved : TableStatus::available;
      plan.tables.push_back(std::move(table));
    }
  }
  return plan;
}

std::unique_ptr<QObject> openWindow(QQmlEngine& engine, const QString& body, const QString& name) {
  QQmlComponent component(&engine);
  component.setData(QStringLiteral("import QtQuick\nimport Quorvel.Kit\nimport Quorvel.TableService\n"
                                   "Window { width: 1280; height: 720; visible: true; color: 'white'\n%1\n}\n")
                        .arg(body)
                        .toUtf8(),
                    QUrl(QStringLiteral("file:///bench/%1.qml").arg(name)));
  std::unique_ptr<QObject> root(component.create());
  if (!root) {
    std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
    std::exit(1);
  }
  return root;
}

// Runs the event loop until the window has shown a new frame.
void nextFrame(QQuickWindow* window) {
  bool swapped = false;
  const QMetaObject::Connection connection =
      QObject::connect(window, &QQuickWindow::frameSwapped, window, [&swapped] { swapped = true; });
  QElapsedTimer waited;
  waited.start();
  while (!swapped && waited.elapsed() < 2000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  QObject::disconnect(connection);
  if (!swapped) std::fprintf(stderr, "no frame came\n");
}

void settle() {
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The baseline: as many rectangles with a text as a room has tables, swapped as a whole or one
// of them recoloured.
const char* kBaselineBody = R"(
  property int room: 0
  property int tables: 20
  property color first: "#15803D"
  Repeater {
    model: tables
    delegate: Rectangle {
      required property int index
      x: (index % 5) * 240 + 20
      y: Math.floor(index / 5) * 160 + 20
      width: 200; height: 120; radius: 12
      color: index === 0 ? first : (index % 2 ? "#FEF3C7" : "#DCFCE7")
      border.color: "#475569"
      Text { anchors.centerIn: parent; text: "Table " + (room * tables + index + 1); font.bold: true }
    }
  }
)";

void benchScreen() {
  const FloorPlan plan = benchPlan(20, 20);
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/"));
  auto screen = openWindow(engine,
                           QStringLiteral("TablesScreenModel { id: screenModel; objectName: 'screenModel' }\n"
                                          "TablesScreen { anchors.fill: parent; model: screenModel }"),
                           QStringLiteral("screen"));
  auto bare = openWindow(engine, QString::fromUtf8(kBaselineBody), QStringLiteral("bare"));
  auto* screenWindow = qobject_cast<QQuickWindow*>(screen.get());
  auto* bareWindow = qobject_cast<QQuickWindow*>(bare.get());
  auto* model = screen->findChild<TablesScreenModel*>(QStringLiteral("screenModel"));
  model->useHooks({});
  model->setLivePlan(plan);
  settle();

  int room = 0;
  const auto switchRoom = [&] {
    room = (room + 1) % 20;
    model->selectRoom(QStringLiteral("r%1").arg(room));
    nextFrame(screenWindow);
  };
  int bareRoom = 0;
  const auto switchBare = [&] {
    bareRoom = (bareRoom + 1) % 20;
    // The whole set of rectangles is made again, as a room view keyed by room is.
    bare->setProperty("tables", 0);
    bare->setProperty("room", bareRoom);
    bare->setProperty("tables", 20);
    nextFrame(bareWindow);
  };
  bench::interleave("switching rooms on a plan of 20 rooms x 20 tables, to the next frame",
                    {"20 plain rectangles with a text made again", switchBare, {}},
                    {"the Tables page showing the next room", switchRoom, {}}, 21, 5, 3);

  model->selectRoom(QStringLiteral("r0"));
  settle();
  FloorPlan changed = plan;
  bool occupied = false;
  const auto statusChange = [&] {
    occupied = !occupied;
    changed.tables[1].status = occupied ? TableStatus::occupied : TableStatus::reserved;
    model->setLivePlan(changed);
    nextFrame(screenWindow);
  };
  bool amber = false;
  const auto recolour = [&] {
    amber = !amber;
    bare->setProperty("first", amber ? QColor(0xB45309) : QColor(0x15803D));
    nextFrame(bareWindow);
  };
  bench::interleave("one table's status change on the shown room, to the next frame",
                    {"one plain rectangle recoloured", recolour, {}},
                    {"the Tables page after the live plan changed", statusChange, {}}, 21, 10, 2);
  screen.reset();
  bare.reset();
}

void benchDragPreview() {
  TablesScreenModel big;
  TablesScreenModel small;
  big.useHooks({});
  small.useHooks({});
  big.setLivePlan(benchPlan(20, 20));
  small.setLivePlan(benchPlan(2, 20));
  big.openEditLayout();
  small.openEditLayout();
  const LayoutDrag drag{"r0t0", {}, QPointF(1.5, 1.5)};
  int step = 0;
  int fits = 0;
  const auto previewOn = [&](TablesScreenModel& model) {
    // Along the free strip below the tables, then over them.
    step = (step + 1) % 60;
    const QPointF pointer(2 + (step % 30), step < 30 ? 28.0 : 3.0);
    const auto preview = model.editor()->previewDrop(drag, pointer);
    fits += preview && preview->fits;
  };
  bench::interleave("one drag-preview step (a place tried on the draft)",
                    {"on a 40-table plan", [&] { previewOn(small); }, {}},
                    {"on a 400-table plan", [&] { previewOn(big); }, {}}, 41, 50, 15);
  std::printf("  previews that fit: %d\n", fits);

  // The room of the dragged table as plain rectangles.
  const FloorPlan plan = benchPlan(20, 20);
  const RoomModel& room = plan.rooms.front();
  std::vector<CellRect> others;
  std::optional<CellRect> dragged;
  for (const TableModel& table : plan.tables) {
    if (!table.placement || table.placement->roomId != room.id) continue;
    if (table.id == drag.tableId)
      dragged = footprintOf(table);
    else if (const auto box = footprintOf(table))
      others.push_back(*box);
  }
  int bareFits = 0;
  int bareStep = 0;
  const auto barePreview = [&] {
    bareStep = (bareStep + 1) % 60;
    const QPointF pointer(2 + (bareStep % 30), bareStep < 30 ? 28.0 : 3.0);
    const DropCell cell = dropCell(pointer, *drag.grab);
    const CellRect box{cell.column, cell.row, cell.column + dragged->right - dragged->left,
                       cell.row + dragged->bottom - dragged->top};
    bool fit = box.left >= 0 && box.top >= 0 && box.right <= room.columns && box.bottom <= room.rows;
    for (const CellRect& other : others) fit = fit && !box.overlaps(other);
    bareFits += fit;
  };
  // One bare step takes a few hundredths of a microsecond, below what a clock read around it can
  // resolve (the read costs more than the step), so each side's operation is a batch of steps,
  // alike for both; the figures printed are per batch.
  constexpr int kStepsPerBatch = 100;
  const auto batchOf = [](const auto& step) {
    return [step] {
      for (int i = 0; i < kStepsPerBatch; ++i) step();
    };
  };
  bench::interleave("one drag-preview step on a 400-table plan, in batches of 100 steps",
                    {"the box tried against the room's plain rectangles", batchOf(barePreview), {}},
                    {"previewDrop", batchOf([&] { previewOn(big); }), {}}, 41, 50, 50);
  std::printf("  previews that fit: %d (bare %d)\n", fits, bareFits);
}

}  // namespace

int main(int argc, char** argv) {
  bench::ScreenApplication app(argc, argv);
  benchScreen();
  benchDragPreview();
  return bench::exitCode();
}

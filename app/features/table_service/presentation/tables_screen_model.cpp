/*
 * Works out what the tables page shows from the live floor plan, the editor's draft and the
 * selected room, and feeds it to the floor, the tray and the room chips. A change goes through
 * refresh() or, when just the room differs, refreshRoom(); these drop the cached results, rebuild
 * them through shown(), replace the rows and then emit the signals whose values really changed.
 * Taps and chip presses go to the table dialog in service and to the editor in edit mode. The
 * dialogs run as coroutines, which check `alive_` after waiting before they touch the model again.
 */
#include "features/table_service/presentation/tables_screen_model.h"

#include "core/errors/error_messages.h"
#include "features/tables/models/table_details.h"
#include "features/table_service/presentation/floor_view_math.h"
#include "shared/widgets/async_data_view.h"

#include <QUrl>
#include <QUrlQuery>

#include <algorithm>

namespace quorvel {

namespace {

// Goes through QString so that Unicode white space is cut from both ends, not just ASCII spaces.
std::string screenTrimmed(const std::string& text) { return QString::fromStdString(text).trimmed().toStdString(); }

}  // namespace

// The last function given to the chip list makes the room id the key of a row, so a chip can be
// matched with its earlier self when its label or open-bill mark changes.
TablesScreenModel::TablesScreenModel(QObject* parent)
    : ScreenModel(parent),
      floorTables_(new FloorTableList(this)),
      tray_(new FloorTableList(this)),
      fact_(std::make_unique<AsyncFact>()),
      chips_(std::make_unique<RowList<RoomChipRow>>(
          std::vector<RowRole<RoomChipRow>>{{"roomId", [](const RoomChipRow& row) { return QVariant(row.roomId); }},
                                            {"label", [](const RoomChipRow& row) { return QVariant(row.label); }},
                                            {"openBill", [](const RoomChipRow& row) { return QVariant(row.openBill); }}},
          [](const RoomChipRow& row) { return row.roomId; }, this)),
      editor_(new FloorLayoutEditorModel(*this)) {}

// Coroutines hold `alive_` weakly. Setting it to false also stops one that resumes while the model
// is being destroyed but the flag itself still exists.
TablesScreenModel::~TablesScreenModel() {
  *alive_ = false;
}

// The caches are dropped before the fact is set known, so whoever reacts to that already reads the
// new plan. An empty plan leaves the fact as it was, and the page then shows no rooms.
void TablesScreenModel::setLivePlan(std::optional<FloorPlan> plan) {
  live_ = std::move(plan);
  shownPlan_.reset();
  shown_.reset();
  if (live_ && fact_->state() != AsyncFact::Known) fact_->setKnown(true);
  refresh();
}

// An empty id is stored as no id, so clearing an already empty link emits nothing.
void TablesScreenModel::setLinkTableId(const QString& id) {
  std::optional<std::string> next;
  if (!id.isEmpty()) next = id.toStdString();
  if (next == linkTableId_) return;
  linkTableId_ = std::move(next);
  Q_EMIT linkChanged();
}

void TablesScreenModel::setLinkPay(bool pay) {
  if (pay == linkPay_) return;
  linkPay_ = pay;
  Q_EMIT linkChanged();
}

// No row is built from this right, so announcing is enough and the lists stay as they are.
void TablesScreenModel::setMayEditTables(bool may) {
  if (may == mayEdit_) return;
  mayEdit_ = may;
  announce();
}

// Opens the linked table's details at most once in the model's life. The flag is set before the
// first wait, so a second call during the dialog returns at once, while a missing or blank id
// returns earlier and leaves the link free to run later.
QCoro::Task<void> TablesScreenModel::runDeepLink() {
  if (!linkTableId_ || deepLinkHandled_) co_return;
  const std::string id = screenTrimmed(*linkTableId_);
  if (id.empty()) co_return;
  deepLinkHandled_ = true;
  const std::weak_ptr<bool> alive = alive_;
  try {
    auto showing = showTableDetails(id, linkPay_);
    co_await std::move(showing);
  } catch (...) {
    if (alive.expired() || !*alive.lock()) co_return;
    // The dialog reports its own failures; the address is set back all the same.
  }
  // `hooks_` belongs to the model, so nothing below may run until this check has passed.
  if (alive.expired() || !*alive.lock()) co_return;
  if (!hooks_.navigate) co_return;
  const QString location = hooks_.location ? hooks_.location() : QString();
  // Resets the address just when it still carries the link: "/tables?tableId=t7" becomes
  // "/tables", while a user who has meanwhile gone to another page stays there.
  if (QUrlQuery(QUrl(location).query()).hasQueryItem(QStringLiteral("tableId")))
    hooks_.navigate(QStringLiteral("/tables"));
}

// ---- what is shown ----

// The plan shown and its rooms, worked out once per change of the live plan or the draft: a
// switch of room reads them again without copying or sorting the whole plan.
struct TablesScreenModel::ShownPlan {
  FloorPlan plan;
  std::vector<FloorRoom> rooms;
  // Ids of tables in conflict anywhere in the plan; stays empty when the plan has no rooms.
  std::set<std::string> conflicts;
  std::vector<TableModel> notPlaced;
};

// The shown room, its overlaps and the tray, worked out once per change of the plan or the
// selected room: the page reads them many times.
struct TablesScreenModel::Shown {
  // `plan` and `rooms` refer into this object, so it must stay declared before them: members are
  // initialised in order of declaration.
  std::shared_ptr<const ShownPlan> base;
  const FloorPlan& plan = base->plan;
  const std::vector<FloorRoom>& rooms = base->rooms;
  // An index into `rooms`, empty only when there are no rooms.
  std::optional<std::size_t> room;
  std::vector<std::string> overlapping;
  std::vector<TableModel> tray;
  // The dragged table tried on the shown room, kept for the drag's next steps.
  mutable std::optional<std::pair<std::string, DropTrial>> drop;

  explicit Shown(std::shared_ptr<const ShownPlan> from) : base(std::move(from)) {}
  const FloorRoom* shownRoom() const { return room ? &rooms[*room] : nullptr; }
};

// Fills two caches on demand. The plan level survives a switch of room, and the room level is
// rebuilt on top of it. The returned reference holds only until the next refresh, so a caller that
// may trigger one has to keep `shown_` itself.
const TablesScreenModel::Shown& TablesScreenModel::shown() const {
  if (shown_) return *shown_;
  if (!shownPlan_) {
    auto base = std::make_shared<ShownPlan>();
    if (live_) {
      // The draft is applied to the current live plan each time, so live changes keep arriving
      // under an unsaved edit.
      const std::optional<FloorPlanDraft>& draft = editor_->draft();
      base->plan = draft ? draft->apply(*live_) : *live_;
    }
    base->rooms = floorRooms(base->plan);
    if (!base->rooms.empty()) base->conflicts = tablesInConflict(base->plan);
    base->notPlaced = tablesNotPlaced(base->plan);
    shownPlan_ = std::move(base);
  }
  auto next = std::make_shared<Shown>(shownPlan_);
  if (!next->rooms.empty()) {
    // The first room is the fallback when nothing is selected or the selected id is gone. The
    // selection itself is kept, so that room is shown again if it returns.
    next->room = 0;
    if (selectedRoomId_)
      for (std::size_t i = 0; i < next->rooms.size(); ++i)
        if (next->rooms[i].room.id == *selectedRoomId_) next->room = i;
  }
  if (next->room)
    for (const TableModel& table : next->rooms[*next->room].tables)
      if (next->base->conflicts.contains(table.id)) next->overlapping.push_back(table.id);
  // Overlapping tables of the shown room come first in the tray, then those not placed: overlaps A
  // and B with C unplaced give A, B, C. A and B can still be on the floor as well.
  for (const std::string& id : next->overlapping)
    if (const TableModel* table = next->plan.table(id)) next->tray.push_back(*table);
  next->tray.insert(next->tray.end(), next->base->notPlaced.begin(), next->base->notPlaced.end());
  shown_ = std::move(next);
  return *shown_;
}

FloorPlan TablesScreenModel::shownPlan() const { return shown().plan; }

std::vector<FloorRoom> TablesScreenModel::rooms() const { return shown().rooms; }

QString TablesScreenModel::shownRoomId() const {
  const FloorRoom* room = shown().shownRoom();
  return room ? QString::fromStdString(room->room.id) : QString();
}

std::optional<FloorRoom> TablesScreenModel::shownRoom() const {
  const FloorRoom* room = shown().shownRoom();
  if (!room) return std::nullopt;
  return *room;
}

bool TablesScreenModel::hasRoom() const { return shown().shownRoom() != nullptr; }

// Tables waiting in the tray also keep the card away, as does edit mode, even when there is no
// room.
bool TablesScreenModel::showsNoRoomsCard() const {
  if (!live_ || editing()) return false;
  return shown().rooms.empty() && shown().tray.empty();
}

QString TablesScreenModel::hint() const {
  return editing() ? TableServiceTexts::editHint()
                   : QString();
}

std::vector<std::string> TablesScreenModel::overlapping() const { return shown().overlapping; }

QString TablesScreenModel::overlapMessage() const {
  return shown().overlapping.empty() ? QString() : TableServiceTexts::tablesOverlap();
}

std::vector<TableModel> TablesScreenModel::trayTables() const { return shown().tray; }

QStringList TablesScreenModel::chipLabels() const {
  QStringList out;
  for (const FloorRoom& each : shown().rooms) out << QString::fromStdString(each.label());
  return out;
}

// The limit itself counts as wide: 599.5 is narrow and 600 is not.
void TablesScreenModel::setFloorWidth(double width) {
  const bool narrow = width < 600;
  if (narrow == narrow_ && width == width_) return;
  narrow_ = narrow;
  width_ = width;
  refresh();
}

namespace {

FloorTableRow floorRowOf(const TableModel& table, bool selected, bool overlapping) {
  FloorTableRow row;
  row.id = QString::fromStdString(table.id);
  row.name = QString::fromStdString(table.name);
  row.statusLabel = QString::fromStdString(tableStatusLabel(table.status));
  row.statusColor = QColor::fromRgba(tableStatusColour(table.status));
  // -1 stands for a table without a shape; without a placement the rotation, column and row keep
  // the row's defaults.
  row.shape = table.shape ? int(*table.shape) : -1;
  row.seats = table.seats;
  if (table.placement) {
    row.rotation = table.placement->rotation;
    row.column = table.placement->column;
    row.row = table.placement->row;
  }
  row.selected = selected;
  row.overlapping = overlapping;
  return row;
}

}  // namespace

// For changes to the plan, the draft or the mode. When only the selected room differs,
// refreshRoom() alone saves working out the plan again.
void TablesScreenModel::refresh() {
  shownPlan_.reset();
  refreshRoom();
}

// The lists and chips are replaced and the editor is told before announce() emits, so a listener
// to the page's signals finds rows that match the new values.
void TablesScreenModel::refreshRoom() {
  shown_.reset();
  // Called for its effect: it fills `shown_`, which was just emptied.
  shown();
  // Held here: a listener told below may refresh again, which lets go of the model's own.
  const std::shared_ptr<const Shown> now = shown_;
  const FloorRoom* room = now->shownRoom();
  const std::set<std::string> overSet(now->overlapping.begin(), now->overlapping.end());
  // Only tables with both a shape and a placement are drawn on the floor, and a table is marked
  // selected only during editing.
  std::vector<FloorTableRow> placed;
  if (room)
    for (const TableModel& table : room->tables)
      if (table.shape && table.placement)
        placed.push_back(floorRowOf(table, editing() && editor_->selectedId() == table.id, overSet.contains(table.id)));
  floorTables_->replace(std::move(placed));

  std::vector<FloorTableRow> trayRows;
  for (const TableModel& table : now->tray) {
    // The no-room area's tray only taps: no overlap marks there.
    const bool over = room && overSet.contains(table.id);
    // The first problem that applies wins, so an unreadable position hides an overlap. A placement
    // that is readable but still leaves the table in the tray without an overlap means its room is
    // missing; a table with no placement gets no problem text.
    FloorTableRow row = floorRowOf(table, false, over);
    if (table.placementUnreadable)
      row.problem = TableServiceTexts::positionUnreadable();
    else if (over)
      row.problem = TableServiceTexts::overlapsAnother();
    else if (table.placement)
      row.problem = TableServiceTexts::roomNotFound();
    trayRows.push_back(std::move(row));
  }
  tray_->replace(std::move(trayRows));
  // Only the chips that differ change.
  chips_->replace(chipsNow());
  editor_->pageChanged();
  announce();
}

// Compares each group of values with what was last told and emits only for a difference. Going to
// another room of equal size still emits roomChanged, as the room id differs, while the width and
// mode signals stay quiet. The new values are stored before the signal, so a listener that leads
// back here doesn't cause the same signal again.
void TablesScreenModel::announce() {
  const QPointer<TablesScreenModel> self(this);
  const auto tell = [&](QVariantList& told, QVariantList now, void (TablesScreenModel::*signal)()) {
    if (!self || now == told) return;
    told = std::move(now);
    Q_EMIT(this->*signal)();
  };
  tell(widthTold_, {narrow(), actionsBelowChips()}, &TablesScreenModel::widthChanged);
  tell(modeTold_, {editing(), hint()}, &TablesScreenModel::modeChanged);
  tell(roomTold_,
       {hasTray(), floorHidden(), showsNoRoomsCard(), overlapMessage(), chipLabels(), shownRoomId(), hasRoom(),
        roomColumns(), roomRows()},
       &TablesScreenModel::roomChanged);
}

// The selection is not part of a chip: switching rooms keeps the chips (shownRoomId marks one).
std::vector<RoomChipRow> TablesScreenModel::chipsNow() const {
  std::vector<RoomChipRow> out;
  for (const FloorRoom& each : shown().rooms)
    out.push_back({QString::fromStdString(each.room.id), QString::fromStdString(each.label()), each.hasOpenTable()});
  return out;
}

double TablesScreenModel::cellSizeFor(double width, double height, int columns, int rows, bool withTray) const {
  return floorCellSize(width, height, columns, rows, withTray);
}

QMatrix4x4 TablesScreenModel::zoomed(const QMatrix4x4& transform, double factor, QPointF centre) const {
  // Zoom about the pinch's centre, kept between the whole room and four times closer.
  const double now = zoomOf(transform);
  // At zoom 2 a factor of 3 asks for 6, is held to 4, and so scales this step by 4 / 2 = 2.
  const double wanted = std::clamp(now * factor, 1.0, 4.0);
  // A zoom of zero or less can't be divided by below, and at a limit there is nothing left to do.
  if (now <= 0 || wanted == now) return transform;
  // QMatrix4x4 applies the last call first: a point is moved so that the centre lies at the
  // origin, scaled, then moved back. Multiplying on the left applies the step after the existing
  // transform, so the centre is in viewport coordinates.
  QMatrix4x4 step;
  step.translate(float(centre.x()), float(centre.y()));
  step.scale(float(wanted / now));
  step.translate(float(-centre.x()), float(-centre.y()));
  return step * transform;
}

QMatrix4x4 TablesScreenModel::panned(const QMatrix4x4& transform, QPointF delta, QSizeF viewport) const {
  return pannedBy(transform, delta, viewport);
}

int TablesScreenModel::roomColumns() const {
  const FloorRoom* room = shown().shownRoom();
  return room ? room->room.columns : 0;
}

int TablesScreenModel::roomRows() const {
  const FloorRoom* room = shown().shownRoom();
  return room ? room->room.rows : 0;
}

// ---- service mode ----

void TablesScreenModel::selectRoom(const QString& roomId) {
  // Compared with the stored selection, not the room on show: choosing the first room while it is
  // just the fallback still records it.
  const std::string id = roomId.toStdString();
  if (selectedRoomId_ == id) return;
  showRoom(id);
}

// Passing no id goes back to the first room. It rebuilds even for an unchanged id, unlike
// selectRoom().
void TablesScreenModel::showRoom(std::optional<std::string> roomId) {
  selectedRoomId_ = std::move(roomId);
  refreshRoom();
}

// A drag asks this for cell after cell, so the trial is built once per table and reused. It lives
// in the cached room, so a change of plan or room discards it. With no room there is no outcome.
std::optional<DropTrial::Outcome> TablesScreenModel::tryDrop(const std::string& tableId, int column, int row) const {
  const Shown& now = shown();
  if (!now.room) return std::nullopt;
  if (!now.drop || now.drop->first != tableId)
    now.drop.emplace(tableId, DropTrial(now.plan, tableId, now.rooms[*now.room].room.id));
  return now.drop->second.at(column, row);
}

void TablesScreenModel::tapTable(const QString& tableId) {
  const std::string id = tableId.toStdString();
  if (!editing()) {
    // The task isn't awaited, so this returns while the dialog is still open.
    showTableDetails(id);
    return;
  }
  editor_->select(id);
}

// The id is taken by value because the coroutine outlives the caller's string, as with the local
// one in tapTable(). When the dialog answers true, the order for the same table is opened next.
QCoro::Task<void> TablesScreenModel::showTableDetails(std::string tableId, bool autoStartPayment) {
  if (!hooks_.showTableDetails) co_return;
  const std::weak_ptr<bool> alive = alive_;
  auto asking = hooks_.showTableDetails(tableId, autoStartPayment);
  const bool order = co_await std::move(asking);
  // The order of the tests matters: `hooks_` may be read only after the model is known to be
  // alive.
  if (!order || alive.expired() || !*alive.lock() || !hooks_.openOrderFor) co_return;
  auto opening = hooks_.openOrderFor(tableId);
  co_await std::move(opening);
}

// A toast hook takes the message over entirely; without one it goes to the overlay of this model's
// view.
void TablesScreenModel::toast(NotifyKind::Value kind, const QString& text) {
  if (hooks_.toast)
    hooks_.toast(kind, text);
  else
    ToastOverlay::showOn(ToastOverlay::of(view()), text, kind);
}

QPointF TablesScreenModel::cellsAt(const QMatrix4x4& transform, QPointF inViewport, QPointF boxOrigin,
                                   double cellSize) const {
  return pointerCells(transform, inViewport, boxOrigin, cellSize);
}

double TablesScreenModel::zoomOfTransform(const QMatrix4x4& transform) const { return zoomOf(transform); }

// ---- the page's buttons ----

void TablesScreenModel::openEditLayout() {
  editor_->open();
}

// In edit mode the first press on a chip shows its room and a press on the room already shown
// opens it for editing. In service a press only selects.
void TablesScreenModel::pressChip(const QString& roomId) {
  if (!editing() || roomId != shownRoomId()) {
    selectRoom(roomId);
    return;
  }
  editor_->editRoom(roomId.toStdString());
}

// Does nothing without the right to edit. Otherwise editing is opened first and the editor is then
// asked for the new room.
void TablesScreenModel::pressAddRoomOnCard() {
  if (!mayEdit_) return;
  openEditLayout();
  editor_->pressAddRoom();
}

}  // namespace quorvel

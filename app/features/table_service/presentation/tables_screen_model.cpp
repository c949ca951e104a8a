#include "features/table_service/presentation/tables_screen_model.h"

#include "core/errors/error_messages.h"
#include "features/tables/models/table_geometry.h"
#include "features/tables/models/table_shape.h"
#include "features/tables/models/table_details.h"
#include "features/tables/models/table_names.h"
#include "features/table_service/presentation/floor_view_math.h"
#include "shared/widgets/async_data_view.h"

#include <QUrl>
#include <QUrlQuery>

#include <algorithm>

namespace quorvel {

namespace {

std::string screenTrimmed(const std::string& text) { return QString::fromStdString(text).trimmed().toStdString(); }

QCoro::Task<bool> screenAnswer(bool answer) { co_return answer; }

}  // namespace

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
      panelRooms_(std::make_unique<RowList<RoomChipRow>>(
          std::vector<RowRole<RoomChipRow>>{{"roomId", [](const RoomChipRow& row) { return QVariant(row.roomId); }},
                                            {"label", [](const RoomChipRow& row) { return QVariant(row.label); }}},
          [](const RoomChipRow& row) { return row.roomId; }, this)) {
  // Cancel and Delete Table are risky actions of the kit's bars: their checks and questions are
  // the model's.
  QPointer<TablesScreenModel> self(this);
  cancelAction_ = new AppAction(TableServiceTexts::cancel(), AppAction::Risky, this);
  cancelAction_->setIcon(QStringLiteral("undo"));
  cancelAction_->setRisk(new AppRiskConfirm(discardQuestion(), cancelAction_));
  cancelAction_->setPrecheck([self] { return screenAnswer(self && !self->saving_ && self->cancelNeedsQuestion()); });
  cancelAction_->setThenOnScreen([self] {
    if (self) self->leaveEditLayout();
  });
  deleteTableAction_ = new AppAction(TableServiceTexts::deleteTable(), AppAction::Risky, this);
  deleteTableAction_->setIcon(QStringLiteral("delete"));
  deleteRisk_ = new AppRiskConfirm(deleteTableQuestion(), deleteTableAction_);
  deleteTableAction_->setRisk(deleteRisk_);
  deleteTableAction_->setPrecheck([self] { return runDeleteCheck(self); });
  deleteTableAction_->setThenOnScreen([self] {
    if (self && !self->deletingId_.empty()) self->deleteTableConfirmed(self->deletingId_);
  });
}

QCoro::Task<bool> TablesScreenModel::runDeleteCheck(QPointer<TablesScreenModel> self) {
  if (!self) co_return false;
  self->deletingId_ = self->selectedId_.value_or(std::string());
  auto checking = self->deleteTableCheck();
  co_return co_await std::move(checking);
}

TablesScreenModel::~TablesScreenModel() {
  *alive_ = false;
  subscriptions_.clear();
}

void TablesScreenModel::setLivePlan(std::optional<FloorPlan> plan) {
  live_ = std::move(plan);
  shown_.reset();
  if (live_ && fact_->state() != AsyncFact::Known) fact_->setKnown(true);
  refresh();
}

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

void TablesScreenModel::setMayEditTables(bool may) {
  if (may == mayEdit_) return;
  mayEdit_ = may;
  Q_EMIT changed();
}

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
  if (alive.expired() || !*alive.lock()) co_return;
  if (!hooks_.navigate) co_return;
  const QString location = hooks_.location ? hooks_.location() : QString();
  if (QUrlQuery(QUrl(location).query()).hasQueryItem(QStringLiteral("tableId")))
    hooks_.navigate(QStringLiteral("/tables"));
}

// ---- what is shown ----

// The plan shown, its rooms, the shown room, its overlaps and the tray, worked out once per
// change of the live plan, the draft or the selected room: the page reads them many times.
struct TablesScreenModel::Shown {
  FloorPlan plan;
  std::vector<FloorRoom> rooms;
  std::optional<std::size_t> room;
  std::vector<std::string> overlapping;
  std::vector<TableModel> tray;
  // The dragged table tried on the shown room, kept for the drag's next steps.
  mutable std::optional<std::pair<std::string, DropTrial>> drop;
};

const TablesScreenModel::Shown& TablesScreenModel::shown() const {
  if (shown_) return *shown_;
  auto next = std::make_shared<Shown>();
  if (live_) next->plan = draft_ ? draft_->apply(*live_) : *live_;
  next->rooms = floorRooms(next->plan);
  if (!next->rooms.empty()) {
    next->room = 0;
    if (selectedRoomId_)
      for (std::size_t i = 0; i < next->rooms.size(); ++i)
        if (next->rooms[i].room.id == *selectedRoomId_) next->room = i;
  }
  if (next->room) {
    const std::set<std::string> conflicts = tablesInConflict(next->plan);
    for (const TableModel& table : next->rooms[*next->room].tables)
      if (conflicts.contains(table.id)) next->overlapping.push_back(table.id);
  }
  for (const std::string& id : next->overlapping)
    if (const TableModel* table = next->plan.table(id)) next->tray.push_back(*table);
  for (TableModel& table : tablesNotPlaced(next->plan)) next->tray.push_back(std::move(table));
  shown_ = std::move(next);
  return *shown_;
}

FloorPlan TablesScreenModel::shownPlan() const { return shown().plan; }

std::vector<FloorRoom> TablesScreenModel::rooms() const { return shown().rooms; }

QString TablesScreenModel::shownRoomId() const {
  const Shown& now = shown();
  return now.room ? QString::fromStdString(now.rooms[*now.room].room.id) : QString();
}

std::optional<FloorRoom> TablesScreenModel::shownRoom() const {
  const Shown& now = shown();
  if (!now.room) return std::nullopt;
  return now.rooms[*now.room];
}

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
  return overlapping().empty() ? QString() : TableServiceTexts::tablesOverlap();
}

std::vector<TableModel> TablesScreenModel::trayTables() const { return shown().tray; }

QStringList TablesScreenModel::chipLabels() const {
  QStringList out;
  for (const FloorRoom& each : rooms()) out << QString::fromStdString(each.label());
  return out;
}

bool TablesScreenModel::hasPanel() const {
  if (!editing()) return false;
  if (selectedId_ && shownPlan().table(*selectedId_)) return true;
  return pending_.has_value();
}

QString TablesScreenModel::panelTitle() const {
  if (!hasPanel()) return {};
  return selectedId_ && shownPlan().table(*selectedId_) ? TableServiceTexts::tableTitle() : TableServiceTexts::newTableTitle();
}

QString TablesScreenModel::panelHint() const {
  if (!hasPanel() || !selectedId_ || !waiting_ || waiting_->tableId != *selectedId_) return {};
  return TableServiceTexts::chooseShapeToPlace();
}

QString TablesScreenModel::panelNameProblem() const {
  if (!hasPanel() || !live_) return {};
  const std::string id = selectedId_ && shownPlan().table(*selectedId_) ? *selectedId_ : pending_->id;
  const auto problem = typedNameProblem(*live_, id);
  return problem ? QString::fromStdString(*problem) : QString();
}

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

void TablesScreenModel::refresh() {
  shown_.reset();
  const auto room = shownRoom();
  const std::vector<std::string> over = overlapping();
  const std::set<std::string> overSet(over.begin(), over.end());
  std::vector<FloorTableRow> placed;
  if (room)
    for (const TableModel& table : room->tables)
      if (table.shape && table.placement)
        placed.push_back(floorRowOf(table, editing() && selectedId_ == table.id, overSet.contains(table.id)));
  floorTables_->replace(std::move(placed));

  std::vector<FloorTableRow> trayRows;
  for (const TableModel& table : trayTables()) {
    // The no-room area's tray only taps: no overlap marks there.
    const bool over = room && overSet.contains(table.id);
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
  // Delete Table's question names the selected table.
  if (deleteRisk_) deleteRisk_->setProperty("message", deleteTableQuestion().message);
  // Only the chips that differ change.
  chips_->replace(chipsNow());
  panelRooms_->replace(panelRoomsNow());
  Q_EMIT changed();
}

// The selection is not part of a chip: switching rooms keeps the chips (shownRoomId marks one).
std::vector<RoomChipRow> TablesScreenModel::chipsNow() const {
  std::vector<RoomChipRow> out;
  for (const FloorRoom& each : shown().rooms)
    out.push_back({QString::fromStdString(each.room.id), QString::fromStdString(each.label()), each.hasOpenTable()});
  return out;
}

double TablesScreenModel::cellSizeFor(double width, double height, bool withTray) const {
  return floorCellSize(width, height, roomColumns(), roomRows(), withTray);
}

QMatrix4x4 TablesScreenModel::zoomed(const QMatrix4x4& transform, double factor, QPointF centre) const {
  // Zoom about the pinch's centre, kept between the whole room and four times closer.
  const double now = zoomOf(transform);
  const double wanted = std::clamp(now * factor, 1.0, 4.0);
  if (now <= 0 || wanted == now) return transform;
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
  const auto room = shownRoom();
  return room ? room->room.columns : 0;
}

int TablesScreenModel::roomRows() const {
  const auto room = shownRoom();
  return room ? room->room.rows : 0;
}

int TablesScreenModel::minimumColumns() const {
  const auto room = shownRoom();
  return room ? roomMinimumSize(room->tables).columns : 12;
}

int TablesScreenModel::minimumRows() const {
  const auto room = shownRoom();
  return room ? roomMinimumSize(room->tables).rows : 12;
}

// ---- service mode ----

void TablesScreenModel::selectRoom(const QString& roomId) {
  const std::string id = roomId.toStdString();
  if (selectedRoomId_ == id) return;
  selectedRoomId_ = id;
  shown_.reset();
  refresh();
}

void TablesScreenModel::tapTable(const QString& tableId) {
  const std::string id = tableId.toStdString();
  if (!editing()) {
    showTableDetails(id);
    return;
  }
  setPending(std::nullopt);
  waiting_.reset();
  setSelected(id);
  refresh();
}

QCoro::Task<void> TablesScreenModel::showTableDetails(std::string tableId, bool autoStartPayment) {
  if (!hooks_.showTableDetails) co_return;
  const std::weak_ptr<bool> alive = alive_;
  auto asking = hooks_.showTableDetails(tableId, autoStartPayment);
  const bool order = co_await std::move(asking);
  if (!order || alive.expired() || !*alive.lock() || !hooks_.openOrderFor) co_return;
  auto opening = hooks_.openOrderFor(tableId);
  co_await std::move(opening);
}

// ---- Edit Layout ----

void TablesScreenModel::toast(NotifyKind::Value kind, const QString& text) {
  if (hooks_.toast)
    hooks_.toast(kind, text);
  else
    ToastOverlay::showOn(ToastOverlay::of(view()), text, kind);
}

bool TablesScreenModel::refuse(const QString& message) {
  toast(NotifyKind::Error, message);
  return false;
}

std::optional<FloorPlan> TablesScreenModel::tryLive() {
  try {
    if (hooks_.livePlan) return hooks_.livePlan();
    if (live_) return live_;
    throw std::runtime_error("Still loading. Try again.");
  } catch (...) {
    refuse(friendlyError(std::current_exception(), TableServiceTexts::stillLoading()));
    return std::nullopt;
  }
}

bool TablesScreenModel::change(const std::function<DraftResult(const FloorPlanDraft&, const FloorPlan&)>& edit) {
  // The editor is busy while its layout saves: an edit taken now would be dropped with the draft
  // when the save succeeds.
  if (saving_) return false;
  if (!draft_) return refuse(TableServiceTexts::editLayoutClosed());
  const auto live = tryLive();
  if (!live) return false;
  DraftResult result = edit(*draft_, *live);
  if (auto* refused = std::get_if<DraftRefused>(&result)) return refuse(QString::fromStdString(refused->message));
  auto& accepted = std::get<DraftAccepted>(result);
  draft_ = std::move(accepted.draft);
  shown_.reset();
  refresh();
  if (accepted.message) toast(NotifyKind::Info, QString::fromStdString(*accepted.message));
  return true;
}

void TablesScreenModel::setSelected(std::optional<std::string> id) {
  if (id != selectedId_) {
    typedName_.reset();
    panelSubmitted_ = false;
  }
  selectedId_ = std::move(id);
}

void TablesScreenModel::setPending(std::optional<PendingTable> pending) {
  if (pending && (!pending_ || pending_->id != pending->id)) {
    typedName_.reset();
    panelSubmitted_ = false;
  }
  pending_ = std::move(pending);
}

void TablesScreenModel::openEditLayout() {
  panelSubmitted_ = false;
  draft_ = FloorPlanDraft();
  shown_.reset();
  selectedId_.reset();
  pending_.reset();
  typedName_.reset();
  waiting_.reset();
  refresh();
}

void TablesScreenModel::leaveEditLayout() {
  panelSubmitted_ = false;
  dragLeft();
  draft_.reset();
  shown_.reset();
  selectedId_.reset();
  pending_.reset();
  typedName_.reset();
  waiting_.reset();
  refresh();
}

bool TablesScreenModel::cancelNeedsQuestion() {
  if (draft_ && !draft_->changes().isEmpty()) return true;
  leaveEditLayout();
  return false;
}

RiskQuestion TablesScreenModel::discardQuestion() {
  return RiskQuestion{TableServiceTexts::discardTitle(), TableServiceTexts::discardMessage(),
                      TableServiceTexts::discardChanges(), QStringLiteral("undo"), nullptr};
}

QCoro::Task<void> TablesScreenModel::saveFloorPlan() {
  if (saving_) co_return;
  std::optional<std::string> id = selectedId_;
  if (!id && pending_) id = pending_->id;
  if (id && live_) {
    if (const auto problem = typedNameProblem(*live_, *id)) {
      refuse(QString::fromStdString(*problem));
      co_return;
    }
  }
  if (!draft_) {
    leaveEditLayout();
    co_return;
  }
  const auto live = tryLive();
  if (!live) co_return;
  const FloorPlanChanges changes = draft_->numberRooms(*live).changes();
  if (changes.isEmpty()) {
    leaveEditLayout();
    co_return;
  }
  saving_ = true;
  refresh();
  const std::weak_ptr<bool> alive = alive_;
  bool saved = false;
  try {
    auto saving = hooks_.saveFloorPlan(changes);
    co_await std::move(saving);
    saved = true;
  } catch (...) {
    if (alive.expired() || !*alive.lock()) co_return;
    toast(NotifyKind::Error, friendlyError(std::current_exception(), TableServiceTexts::layoutSaveFailed()));
  }
  if (alive.expired() || !*alive.lock()) co_return;
  saving_ = false;
  if (saved) {
    toast(NotifyKind::Success, TableServiceTexts::layoutSaved());
    leaveEditLayout();
  } else {
    refresh();
  }
}

void TablesScreenModel::startAddTable() {
  if (!editing()) return;
  const auto room = shownRoom();
  if (!room || !hooks_.newTableId) return;
  setSelected(std::nullopt);
  setPending(PendingTable{hooks_.newTableId(), nextTableName(shownPlan().tables), room->room.id, std::nullopt,
                          std::nullopt});
  refresh();
}

bool TablesScreenModel::addRoom(const QString& name) {
  if (!draft_) return refuse(TableServiceTexts::editLayoutClosed());
  if (!hooks_.newRoomId) return false;
  const std::string id = hooks_.newRoomId();
  const std::string typed = name.toStdString();
  if (!change([&](const FloorPlanDraft& draft, const FloorPlan& live) { return draft.addRoom(live, typed, id); }))
    return false;
  selectedRoomId_ = id;
  shown_.reset();
  refresh();
  return true;
}

bool TablesScreenModel::renameRoom(const QString& roomId, const QString& name) {
  const std::string id = roomId.toStdString();
  const std::string typed = name.toStdString();
  return change([&](const FloorPlanDraft& draft, const FloorPlan& live) { return draft.renameRoom(live, id, typed); });
}

bool TablesScreenModel::deleteRoomCheck(const std::string& roomId) {
  if (!draft_) return refuse(TableServiceTexts::editLayoutClosed());
  const auto live = tryLive();
  if (!live) return false;
  const DraftResult trial = draft_->deleteRoom(*live, roomId);
  if (const auto* refused = std::get_if<DraftRefused>(&trial)) return refuse(QString::fromStdString(refused->message));
  return true;
}

RiskQuestion TablesScreenModel::deleteRoomQuestion(const std::string& roomId) const {
  const FloorPlan shown = shownPlan();
  const RoomModel* room = shown.room(roomId);
  const std::string name = room ? screenTrimmed(room->name) : std::string();
  return RiskQuestion{TableServiceTexts::deleteRoomTitle(), TableServiceTexts::removedFromPlan(QString::fromStdString(name)),
                      TableServiceTexts::deleteRoom(), QStringLiteral("delete"), nullptr};
}

bool TablesScreenModel::deleteRoomConfirmed(const std::string& roomId) {
  if (!change([&](const FloorPlanDraft& draft, const FloorPlan& plan) { return draft.deleteRoom(plan, roomId); }))
    return false;
  selectedRoomId_.reset();
  shown_.reset();
  refresh();
  return true;
}

void TablesScreenModel::resizeRoom(int columns, int rows) {
  const std::string id = shownRoomId().toStdString();
  if (id.empty()) return;
  change([&](const FloorPlanDraft& draft, const FloorPlan& live) { return draft.resizeRoom(live, id, columns, rows); });
}

void TablesScreenModel::dropRoomOnChip(const QString& draggedRoomId, const QString& targetRoomId) {
  if (draggedRoomId == targetRoomId) return;
  if (!draft_) {
    refuse(TableServiceTexts::editLayoutClosed());
    return;
  }
  const auto live = tryLive();
  if (!live) return;
  const std::vector<RoomModel> sorted = sortRooms(draft_->apply(*live).rooms);
  const auto at = std::find_if(sorted.begin(), sorted.end(),
                               [&](const RoomModel& room) { return room.id == targetRoomId.toStdString(); });
  if (at == sorted.end()) {
    refuse(TableServiceTexts::roomGone());
    return;
  }
  const int index = int(at - sorted.begin());
  const std::string dragged = draggedRoomId.toStdString();
  change([&](const FloorPlanDraft& draft, const FloorPlan& plan) { return draft.moveRoom(plan, dragged, index); });
}

// ---- panels ----

std::optional<std::string> TablesScreenModel::typedNameProblem(const FloorPlan& live, const std::string& tableId) const {
  if (!draft_ || !typedName_ || typedName_->first != tableId) return std::nullopt;
  if (pending_ && pending_->id == tableId)
    return tableNameRefusal(draft_->apply(live).tables, typedName_->second);
  FloorPlanDraft::TableUpdate update;
  update.name = typedName_->second;
  const DraftResult trial = draft_->updateTable(live, tableId, update);
  if (const auto* refused = std::get_if<DraftRefused>(&trial)) return refused->message;
  return std::nullopt;
}

void TablesScreenModel::panelRename(const QString& text) {
  const std::string typed = text.toStdString();
  if (selectedId_ && shownPlan().table(*selectedId_)) {
    typedName_ = std::pair(*selectedId_, typed);
    if (draft_ && live_ && !saving_) {
      FloorPlanDraft::TableUpdate update;
      update.name = typed;
      DraftResult result = draft_->updateTable(*live_, *selectedId_, update);
      if (auto* accepted = std::get_if<DraftAccepted>(&result)) {
        draft_ = std::move(accepted->draft);
        shown_.reset();
      }
    }
  } else if (pending_) {
    pending_->name = typed;
    typedName_ = std::pair(pending_->id, typed);
  }
  refresh();
}

void TablesScreenModel::panelSeats(int seats) {
  if (selectedId_ && shownPlan().table(*selectedId_)) {
    const std::string id = *selectedId_;
    FloorPlanDraft::TableUpdate update;
    update.seats = seats;
    change([&](const FloorPlanDraft& draft, const FloorPlan& live) { return draft.updateTable(live, id, update); });
  } else if (pending_) {
    pending_->seats = seats;
    refresh();
  }
}

void TablesScreenModel::panelShape(TableShape shape) {
  if (selectedId_ && shownPlan().table(*selectedId_)) {
    if (waiting_ && waiting_->tableId == *selectedId_) {
      placeDropped(shape);
      return;
    }
    const std::string id = *selectedId_;
    FloorPlanDraft::TableUpdate update;
    update.shape = shape;
    change([&](const FloorPlanDraft& draft, const FloorPlan& live) { return draft.updateTable(live, id, update); });
  } else if (pending_) {
    pending_->shape = shape;
    refresh();
  }
}

void TablesScreenModel::panelRoom(const QString& roomId) {
  if (!selectedId_ || !shownPlan().table(*selectedId_)) return;  // a new table keeps the room it was added in
  const std::string id = *selectedId_;
  FloorPlanDraft::TableUpdate update;
  update.roomId = roomId.toStdString();
  if (change([&](const FloorPlanDraft& draft, const FloorPlan& live) { return draft.updateTable(live, id, update); })) {
    selectedRoomId_ = roomId.toStdString();
    shown_.reset();
    refresh();
  }
}

void TablesScreenModel::panelClose() {
  if (selectedId_ && shownPlan().table(*selectedId_)) {
    setSelected(std::nullopt);
    waiting_.reset();
  } else {
    pending_.reset();
  }
  refresh();
}

void TablesScreenModel::rotateSelected() {
  if (!selectedId_) return;
  const std::string id = *selectedId_;
  change([&](const FloorPlanDraft& draft, const FloorPlan& live) { return draft.rotate(live, id); });
}

void TablesScreenModel::removeSelectedFromPlan() {
  if (!selectedId_ || saving_) return;
  if (!draft_) {
    refuse(TableServiceTexts::editLayoutClosed());
    return;
  }
  const auto live = tryLive();
  if (!live) return;
  draft_ = draft_->unplace(*live, *selectedId_);
  shown_.reset();
  refresh();
}

QCoro::Task<bool> TablesScreenModel::deleteTableCheck() {
  if (!selectedId_) co_return false;
  const FloorPlan plan = shownPlan();
  const TableModel* found = plan.table(*selectedId_);
  if (!found) co_return false;
  const TableModel table = *found;
  if (!hooks_.checkDeletable) co_return true;
  const std::weak_ptr<bool> alive = alive_;
  try {
    auto checking = hooks_.checkDeletable(table);
    co_await std::move(checking);
  } catch (...) {
    if (alive.expired() || !*alive.lock()) co_return false;
    co_return refuse(friendlyError(std::current_exception(), TableServiceTexts::tableCheckFailed()));
  }
  co_return !alive.expired() && *alive.lock() && selectedId_ == table.id;
}

RiskQuestion TablesScreenModel::deleteTableQuestion() const {
  std::string name;
  if (selectedId_) {
    const FloorPlan plan = shownPlan();
    if (const TableModel* table = plan.table(*selectedId_)) name = table->name;
  }
  return RiskQuestion{TableServiceTexts::deleteTableTitle(), TableServiceTexts::removedFromPlan(QString::fromStdString(name)),
                      TableServiceTexts::deleteTable(), QStringLiteral("delete"), nullptr};
}

void TablesScreenModel::deleteTableConfirmed(const std::string& tableId) {
  if (!change([&](const FloorPlanDraft& draft, const FloorPlan& live) {
        return DraftResult(DraftAccepted{draft.deleteTable(live, tableId), std::nullopt});
      }))
    return;
  if (selectedId_ == tableId) setSelected(std::nullopt);
  refresh();
}

QStringList TablesScreenModel::addPending() {
  if (!pending_) return {};
  QStringList problems;
  if (live_)
    if (const auto problem = typedNameProblem(*live_, pending_->id)) problems << QString::fromStdString(*problem);
  if (!pending_->seats) problems << TableServiceTexts::chooseSeats();
  if (!pending_->shape) problems << TableServiceTexts::chooseShape();
  if (pending_->roomId.empty()) problems << TableServiceTexts::chooseRoom();
  if (!problems.isEmpty()) return problems;
  const PendingTable adding = *pending_;
  if (!change([&](const FloorPlanDraft& draft, const FloorPlan& live) {
        return draft.addTable(live, adding.id, adding.name, adding.roomId, *adding.seats, *adding.shape);
      }))
    return {};
  pending_.reset();
  if (!narrow_) setSelected(adding.id);
  refresh();
  return {};
}

// ---- drags ----

std::optional<DropPreview> TablesScreenModel::previewDrop(const LayoutDrag& drag, QPointF pointer) const {
  if (!draft_ || !drag.grab || !live_) return std::nullopt;
  const Shown& now = shown();
  if (!now.room) return std::nullopt;
  if (!now.drop || now.drop->first != drag.tableId)
    now.drop.emplace(drag.tableId, DropTrial(now.plan, drag.tableId, now.rooms[*now.room].room.id));
  const DropCell cell = dropCell(pointer, *drag.grab);
  const std::optional<DropTrial::Outcome> tried = now.drop->second.at(cell.column, cell.row);
  if (!tried) return std::nullopt;
  return DropPreview{tried->fits, tried->footprint};
}

void TablesScreenModel::dropTable(const LayoutDrag& drag, QPointF pointer) {
  const std::string roomId = shownRoomId().toStdString();
  if (!drag.grab) {
    pending_.reset();
    setSelected(drag.tableId);
    waiting_ = WaitingDrop{pointer, roomId, drag.tableId};
    refresh();
    return;
  }
  const DropCell cell = dropCell(pointer, *drag.grab);
  if (change([&](const FloorPlanDraft& draft, const FloorPlan& live) {
        return draft.placeAt(live, drag.tableId, cell.column, roomId, cell.row);
      }) &&
      !narrow_) {
    setSelected(drag.tableId);
    refresh();
  }
}

void TablesScreenModel::placeDropped(TableShape shape) {
  if (!waiting_) return;
  const WaitingDrop drop = *waiting_;
  const FloorPlan plan = shownPlan();
  const TableModel* table = plan.table(drop.tableId);
  if (!table) return;
  const TableGeometry& geometry = TableGeometry::of(shape, table->seats, 0);
  const DropCell cell = dropCell(drop.pointer, footprintMiddle(geometry));
  if (change([&](const FloorPlanDraft& draft, const FloorPlan& live) {
        return draft.placeAt(live, drop.tableId, cell.column, drop.roomId, cell.row, shape);
      })) {
    waiting_.reset();
    refresh();
  }
}

// ---- the panel as the form shows it ----

namespace {

std::optional<TableModel> screenSelectedTable(const TablesScreenModel& model) {
  if (!model.editing() || !model.selectedId()) return std::nullopt;
  const FloorPlan plan = model.shownPlan();
  if (const TableModel* table = plan.table(*model.selectedId())) return *table;
  return std::nullopt;
}

RoomChipRow screenRoomChoice(const RoomModel& room) {
  return {QString::fromStdString(room.id), QString::fromStdString(screenTrimmed(room.name)), false};
}

}  // namespace

bool TablesScreenModel::panelAdding() const { return hasPanel() && !screenSelectedTable(*this); }

QString TablesScreenModel::panelName() const {
  if (const auto table = screenSelectedTable(*this)) return QString::fromStdString(table->name);
  if (editing() && pending_) return QString::fromStdString(pending_->name);
  return {};
}

QString TablesScreenModel::panelNameText() const {
  const auto table = screenSelectedTable(*this);
  const std::optional<std::string> id = table ? std::optional(table->id)
                                     : editing() && pending_ ? std::optional(pending_->id)
                                                             : std::nullopt;
  if (id && typedName_ && typedName_->first == *id) return QString::fromStdString(typedName_->second);
  return panelName();
}

QVariant TablesScreenModel::panelSeatsValue() const {
  if (const auto table = screenSelectedTable(*this)) return table->seats;
  if (editing() && pending_ && pending_->seats) return *pending_->seats;
  return {};
}

int TablesScreenModel::panelShapeValue() const {
  if (const auto table = screenSelectedTable(*this)) return table->shape ? int(*table->shape) : -1;
  if (editing() && pending_ && pending_->shape) return int(*pending_->shape);
  return -1;
}

QString TablesScreenModel::panelRoomId() const {
  if (const auto table = screenSelectedTable(*this))
    return table->placement ? QString::fromStdString(table->placement->roomId) : QString();
  if (editing() && pending_) return QString::fromStdString(pending_->roomId);
  return {};
}

std::vector<RoomChipRow> TablesScreenModel::panelRoomsNow() const {
  std::vector<RoomChipRow> out;
  if (!hasPanel()) return out;
  const FloorPlan plan = shownPlan();
  if (screenSelectedTable(*this)) {
    for (const FloorRoom& each : floorRooms(plan)) out.push_back(screenRoomChoice(each.room));
  } else if (pending_) {
    // A new table offers only the room it is being added to.
    if (const RoomModel* room = plan.room(pending_->roomId)) out.push_back(screenRoomChoice(*room));
  }
  return out;
}

bool TablesScreenModel::panelPlaced() const {
  const auto table = screenSelectedTable(*this);
  return table && table->placement.has_value();
}

QString TablesScreenModel::panelSeatsError() const {
  if (!panelSubmitted_ || !panelAdding() || pending_->seats) return {};
  return TableServiceTexts::chooseSeats();
}

QString TablesScreenModel::panelShapeError() const {
  if (!panelSubmitted_ || !panelAdding() || pending_->shape) return {};
  return TableServiceTexts::chooseShape();
}

QString TablesScreenModel::panelRoomError() const {
  if (!panelSubmitted_ || !panelAdding() || !pending_->roomId.empty()) return {};
  return TableServiceTexts::chooseRoom();
}

QString TablesScreenModel::panelErrorField() const {
  if (!panelNameProblem().isEmpty()) return QStringLiteral("name");
  if (!panelSeatsError().isEmpty()) return QStringLiteral("seats");
  if (!panelShapeError().isEmpty()) return QStringLiteral("shape");
  if (!panelRoomError().isEmpty()) return QStringLiteral("room");
  return {};
}

void TablesScreenModel::pressAddPendingTable() {
  if (!pending_) return;
  panelSubmitted_ = true;
  addPending();
  Q_EMIT changed();
}

void TablesScreenModel::chooseShape(int shape) {
  if (shape < int(TableShape::round) || shape > int(TableShape::long_)) return;
  panelShape(TableShape(shape));
}

// ---- the sliders ----

void TablesScreenModel::moveWidthSlider(double value) {
  if (const auto report = roomSliderReport(value, minimumColumns(), roomColumns())) resizeRoom(*report, roomRows());
}

void TablesScreenModel::moveHeightSlider(double value) {
  if (const auto report = roomSliderReport(value, minimumRows(), roomRows())) resizeRoom(roomColumns(), *report);
}

// ---- drags as the view carries them ----

LayoutDrag TablesScreenModel::dragOf(const QVariantMap& drag) {
  LayoutDrag out;
  out.tableId = drag.value(QStringLiteral("tableId")).toString().toStdString();
  if (drag.value(QStringLiteral("hasGrab")).toBool())
    out.grab = QPointF(drag.value(QStringLiteral("grabX")).toDouble(), drag.value(QStringLiteral("grabY")).toDouble());
  return out;
}

QVariantMap TablesScreenModel::floorDragOf(const QString& tableId, double x, double y, double cellSize) const {
  QVariantMap out{{QStringLiteral("tableId"), tableId}, {QStringLiteral("hasGrab"), false}};
  if (!(cellSize > 0)) return out;
  out[QStringLiteral("hasGrab")] = true;
  out[QStringLiteral("grabX")] = x / cellSize;
  out[QStringLiteral("grabY")] = y / cellSize;
  return out;
}

QVariantMap TablesScreenModel::trayDragOf(const QString& tableId) const {
  QVariantMap out{{QStringLiteral("tableId"), tableId}, {QStringLiteral("hasGrab"), false}};
  const FloorPlan plan = shownPlan();
  const TableModel* table = plan.table(tableId.toStdString());
  if (!table || !table->shape) return out;
  // Always held by the middle of its footprint.
  const TableGeometry& geometry =
      TableGeometry::of(*table->shape, table->seats, table->placement ? table->placement->rotation : 0);
  const QPointF middle = footprintMiddle(geometry);
  out[QStringLiteral("hasGrab")] = true;
  out[QStringLiteral("grabX")] = middle.x();
  out[QStringLiteral("grabY")] = middle.y();
  return out;
}

QVariantMap TablesScreenModel::dropOutline() const {
  if (!outline_) return QVariantMap{{QStringLiteral("shown"), false}};
  const CellRect& cells = outline_->cells;
  return QVariantMap{{QStringLiteral("shown"), true},
                     {QStringLiteral("fits"), outline_->fits},
                     {QStringLiteral("x"), cells.left},
                     {QStringLiteral("y"), cells.top},
                     {QStringLiteral("width"), cells.right - cells.left},
                     {QStringLiteral("height"), cells.bottom - cells.top}};
}

bool TablesScreenModel::overFloor(QPointF pointer) const {
  return pointer.x() >= 0 && pointer.y() >= 0 && pointer.x() <= roomColumns() && pointer.y() <= roomRows();
}

void TablesScreenModel::dragMoved(const QVariantMap& drag, QPointF pointer) {
  if (!overFloor(pointer)) {
    dragLeft();
    return;
  }
  dragPointer_ = pointer;
  const std::optional<DropPreview> next = previewDrop(dragOf(drag), pointer);
  if (next == outline_) return;
  outline_ = next;
  Q_EMIT dropOutlineChanged();
}

void TablesScreenModel::dragLeft() {
  dragPointer_.reset();
  if (!outline_) return;
  outline_.reset();
  Q_EMIT dropOutlineChanged();
}

void TablesScreenModel::dragDropped(const QVariantMap& drag) {
  const std::optional<QPointF> pointer = dragPointer_;
  dragLeft();
  if (!pointer || !editing()) return;
  dropTable(dragOf(drag), *pointer);
}

QPointF TablesScreenModel::cellsAt(const QMatrix4x4& transform, QPointF inViewport, QPointF boxOrigin,
                                   double cellSize) const {
  return pointerCells(transform, inViewport, boxOrigin, cellSize);
}

double TablesScreenModel::zoomOfTransform(const QMatrix4x4& transform) const { return zoomOf(transform); }

// ---- the page's buttons ----

void TablesScreenModel::pressDone() {
  if (saving_) return;
  saveFloorPlan();
}


void TablesScreenModel::pressChip(const QString& roomId) {
  if (!editing() || roomId != shownRoomId()) {
    selectRoom(roomId);
    return;
  }
  askEditRoom(roomId.toStdString());
}

void TablesScreenModel::pressAddRoom() {
  if (!editing()) return;
  askAddRoom();
}

void TablesScreenModel::pressAddRoomOnCard() {
  if (!mayEdit_) return;
  openEditLayout();
  askAddRoom();
}

}  // namespace quorvel

/*
 * Edits a floor plan on a draft laid over the live plan, so nothing reaches the save hook before
 * saveFloorPlan runs. Most edits go through change(), which fetches the live plan, tries the edit
 * and keeps or refuses the new draft. The screen is then refreshed from the shared state: the
 * draft, the selected table, a pending new table, a typed name and a drop waiting for its shape. A
 * new table stays outside the draft until it is added. Saving hands over the draft's changes and
 * leaves the editor only when that worked.
 */
#include "features/table_service/presentation/floor_layout_editor_model.h"

#include "core/format/text_limits.h"

#include "core/errors/error_messages.h"
#include "features/tables/models/table_geometry.h"
#include "features/tables/models/table_names.h"
#include "features/tables/models/table_shape.h"
#include "features/table_service/presentation/floor_view_math.h"
#include "features/table_service/presentation/tables_screen_model.h"
#include "features/table_service/presentation/table_service_texts.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/text_prompt_dialog.h"

#include <algorithm>

namespace quorvel {

namespace {

std::string editorTrimmed(const std::string& text) { return QString::fromStdString(text).trimmed().toStdString(); }

// The prechecks return tasks; this wraps an answer that is already at hand.
QCoro::Task<bool> editorAnswer(bool answer) { co_return answer; }
QCoro::Task<void> editorNothing() { co_return; }

RoomChipRow editorRoomChoice(const RoomModel& room) {
  return {QString::fromStdString(room.id), QString::fromStdString(editorTrimmed(room.name)), false};
}

// Without hasGrab the grab stays empty, which dropTable takes as a sign that a shape must be
// chosen first.
LayoutDrag editorDragOf(const QVariantMap& drag) {
  LayoutDrag out;
  out.tableId = drag.value(QStringLiteral("tableId")).toString().toStdString();
  if (drag.value(QStringLiteral("hasGrab")).toBool())
    out.grab = QPointF(drag.value(QStringLiteral("grabX")).toDouble(), drag.value(QStringLiteral("grabY")).toDouble());
  return out;
}

}  // namespace

// The editor is a child of the screen and shares its alive flag, which saveFloorPlan and
// deleteTableCheck test after a wait before they touch a member. The actions' callbacks hold a
// guarded pointer instead.
FloorLayoutEditorModel::FloorLayoutEditorModel(TablesScreenModel& screen)
    : QObject(&screen),
      screen_(screen),
      panelRooms_(std::make_unique<RowList<RoomChipRow>>(
          std::vector<RowRole<RoomChipRow>>{{"roomId", [](const RoomChipRow& row) { return QVariant(row.roomId); }},
                                            {"label", [](const RoomChipRow& row) { return QVariant(row.label); }}},
          [](const RoomChipRow& row) { return row.roomId; }, this)),
      alive_(screen.aliveFlag()) {
  // Cancel and Delete Table are risky actions of the kit's bars: their checks and questions are
  // the editor's.
  QPointer<FloorLayoutEditorModel> self(this);
  cancelAction_ = new AppAction(TableServiceTexts::cancel(), AppAction::Risky, this);
  cancelAction_->setIcon(QStringLiteral("undo"));
  cancelAction_->setRisk(new AppRiskConfirm(discardQuestion(), cancelAction_));
  // Answers whether the discard question is needed. With no changes cancelNeedsQuestion has
  // already left the editor, and during a save the answer is false without leaving.
  cancelAction_->setPrecheck([self] { return editorAnswer(self && !self->saving_ && self->cancelNeedsQuestion()); });
  cancelAction_->setThenOnScreen([self] {
    if (self) self->leave();
  });
  deleteTableAction_ = new AppAction(TableServiceTexts::deleteTable(), AppAction::Risky, this);
  deleteTableAction_->setIcon(QStringLiteral("delete"));
  deleteRisk_ = new AppRiskConfirm(deleteTableQuestion(), deleteTableAction_);
  deleteTableAction_->setRisk(deleteRisk_);
  deleteTableAction_->setPrecheck([self] { return runDeleteCheck(self); });
  deleteTableAction_->setThenOnScreen([self] {
    // Uses the id remembered by the precheck, not the current selection, so the table deleted is
    // the one that was checked.
    if (self && !self->deletingId_.empty()) self->deleteTableConfirmed(self->deletingId_);
  });
}

FloorLayoutEditorModel::~FloorLayoutEditorModel() = default;

QCoro::Task<bool> FloorLayoutEditorModel::runDeleteCheck(QPointer<FloorLayoutEditorModel> self) {
  if (!self) co_return false;
  // With nothing selected the id is empty, and the step after the question then does nothing.
  self->deletingId_ = self->selectedId_.value_or(std::string());
  auto checking = self->deleteTableCheck();
  co_return co_await std::move(checking);
}

TableServiceTexts* FloorLayoutEditorModel::texts() const { return screen_.texts(); }

void FloorLayoutEditorModel::pageChanged() {
  // Delete Table's question names the selected table.
  if (deleteRisk_) deleteRisk_->setProperty("message", deleteTableQuestion().message);
  // Replaced before changed() goes out, so a reader woken by the signal finds the rows current.
  panelRooms_->replace(panelRoomsNow());
  Q_EMIT changed();
}

bool FloorLayoutEditorModel::canAddTable() const { return editing() && screen_.hasRoom(); }

// The smallest width that the tables of the shown room allow, used as the lower bound of the width
// slider; 12 when no room is shown.
int FloorLayoutEditorModel::minimumColumns() const {
  const auto room = screen_.shownRoom();
  return room ? roomMinimumSize(room->tables).columns : 12;
}

int FloorLayoutEditorModel::minimumRows() const {
  const auto room = screen_.shownRoom();
  return room ? roomMinimumSize(room->tables).rows : 12;
}

// Gives up a pending new table and a drop still waiting for its shape, so the panel is about this
// one table.
void FloorLayoutEditorModel::select(const std::string& tableId) {
  setPending(std::nullopt);
  waiting_.reset();
  setSelected(tableId);
  screen_.refresh();
}

bool FloorLayoutEditorModel::hasPanel() const {
  if (!editing()) return false;
  // A selected id whose table is no longer in the shown plan doesn't count; the panel then falls
  // back to the pending table or closes.
  if (selectedId_ && screen_.shownPlan().table(*selectedId_)) return true;
  return pending_.has_value();
}

QString FloorLayoutEditorModel::panelTitle() const {
  if (!hasPanel()) return {};
  return selectedId_ && screen_.shownPlan().table(*selectedId_) ? TableServiceTexts::tableTitle() : TableServiceTexts::newTableTitle();
}

QString FloorLayoutEditorModel::panelHint() const {
  // The hint is for one case: the selected table was dropped on the floor before its shape was
  // known.
  if (!hasPanel() || !selectedId_ || !waiting_ || waiting_->tableId != *selectedId_) return {};
  return TableServiceTexts::chooseShapeToPlace();
}

QString FloorLayoutEditorModel::panelNameProblem() const {
  if (!hasPanel() || !screen_.live()) return {};
  // pending_ can be read without a test: hasPanel was true, so if the selected table isn't in the
  // plan there must be a pending one.
  const std::string id = selectedId_ && screen_.shownPlan().table(*selectedId_) ? *selectedId_ : pending_->id;
  const auto problem = typedNameProblem(*screen_.live(), id);
  return problem ? QString::fromStdString(*problem) : QString();
}

// Returns false so that a caller can show the refusal and give up in one return statement.
bool FloorLayoutEditorModel::refuse(const QString& message) {
  screen_.toast(NotifyKind::Error, message);
  return false;
}

// Prefers the hook's plan to the screen's copy. An exception, including the one thrown here when
// there is no plan, becomes a toast and an empty result, so callers need only stop.
std::optional<FloorPlan> FloorLayoutEditorModel::tryLive() {
  try {
    if (screen_.hooks().livePlan) return screen_.hooks().livePlan();
    if (screen_.live()) return screen_.live();
    throw std::runtime_error("Still loading. Try again.");
  } catch (...) {
    refuse(friendlyError(std::current_exception(), TableServiceTexts::stillLoading()));
    return std::nullopt;
  }
}

// Runs an edit against the current draft and a live plan fetched just now. The edit returns a new
// draft instead of altering the old one, so a refusal leaves draft_ as it was. True means that the
// new draft is in place.
bool FloorLayoutEditorModel::change(const std::function<DraftResult(const FloorPlanDraft&, const FloorPlan&)>& edit) {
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
  screen_.refresh();
  if (accepted.message) screen_.toast(NotifyKind::Info, QString::fromStdString(*accepted.message));
  return true;
}

// Typed text and shown form errors belong to one table, so both are dropped when the selection
// moves; selecting the same id again keeps them.
void FloorLayoutEditorModel::setSelected(std::optional<std::string> id) {
  if (id != selectedId_) {
    typedName_.reset();
    panelSubmitted_ = false;
  }
  selectedId_ = std::move(id);
}

// Only a pending table with a new id resets the typed name. Clearing with nullopt leaves it
// behind, which does no harm because its readers compare the id stored with it.
void FloorLayoutEditorModel::setPending(std::optional<PendingTable> pending) {
  if (pending && (!pending_ || pending_->id != pending->id)) {
    typedName_.reset();
    panelSubmitted_ = false;
  }
  pending_ = std::move(pending);
}

void FloorLayoutEditorModel::open() {
  panelSubmitted_ = false;
  // An empty draft holds no changes yet, so the plan first shown is the live one.
  draft_ = FloorPlanDraft();
  selectedId_.reset();
  pending_.reset();
  typedName_.reset();
  waiting_.reset();
  screen_.refresh();
}

void FloorLayoutEditorModel::leave() {
  panelSubmitted_ = false;
  // Takes down a drop outline that is still shown, with its own signal, before the rest of the
  // editing state goes.
  dragLeft();
  draft_.reset();
  selectedId_.reset();
  pending_.reset();
  typedName_.reset();
  waiting_.reset();
  screen_.refresh();
}

// Has a side effect: when the draft has nothing to lose, it leaves the editor itself and answers
// false.
bool FloorLayoutEditorModel::cancelNeedsQuestion() {
  if (draft_ && !draft_->changes().isEmpty()) return true;
  leave();
  return false;
}

RiskQuestion FloorLayoutEditorModel::discardQuestion() {
  return RiskQuestion{TableServiceTexts::discardTitle(), TableServiceTexts::discardMessage(),
                      TableServiceTexts::discardChanges(), QStringLiteral("undo"), nullptr};
}

// Refuses a bad typed name first, then works out the changes and hands them to the save hook. A
// missing draft or an empty set of changes just closes the editor. A failure to get the live plan
// stops the save and keeps the editor open.
QCoro::Task<void> FloorLayoutEditorModel::saveFloorPlan() {
  if (saving_) co_return;
  std::optional<std::string> id = selectedId_;
  if (!id && pending_) id = pending_->id;
  if (id && screen_.live()) {
    // The draft may have refused the name while the field still shows it. Saving without this
    // check would silently store the older name.
    if (const auto problem = typedNameProblem(*screen_.live(), *id)) {
      refuse(QString::fromStdString(*problem));
      co_return;
    }
  }
  if (!draft_) {
    leave();
    co_return;
  }
  const auto live = tryLive();
  if (!live) co_return;
  // The numbered draft serves only to produce these changes and isn't assigned to draft_.
  const FloorPlanChanges changes = draft_->numberRooms(*live).changes();
  if (changes.isEmpty()) {
    leave();
    co_return;
  }
  // Raised before the wait: from here on change() turns edits away, and another press of Done
  // returns at once.
  saving_ = true;
  screen_.refresh();
  const std::weak_ptr<bool> alive = alive_;
  bool saved = false;
  try {
    auto saving = screen_.hooks().saveFloorPlan(changes);
    co_await std::move(saving);
    saved = true;
  } catch (...) {
    // If the screen has gone, even the toast must be skipped, because it goes through screen_.
    if (alive.expired() || !*alive.lock()) co_return;
    screen_.toast(NotifyKind::Error, friendlyError(std::current_exception(), TableServiceTexts::layoutSaveFailed()));
  }
  if (alive.expired() || !*alive.lock()) co_return;
  saving_ = false;
  if (saved) {
    screen_.toast(NotifyKind::Success, TableServiceTexts::layoutSaved());
    leave();
  } else {
    // A failed save keeps the draft and the editor open, so Done can be pressed again.
    screen_.refresh();
  }
}

void FloorLayoutEditorModel::startAddTable() {
  if (!editing()) return;
  const auto room = screen_.shownRoom();
  if (!room || !screen_.hooks().newTableId) return;
  setSelected(std::nullopt);
  // The table gets its id, a proposed name and the shown room now, but no seats or shape. It
  // enters the draft only through pressAddPendingTable.
  setPending(PendingTable{screen_.hooks().newTableId(), nextTableName(screen_.shownPlan().tables), room->room.id, std::nullopt,
                          std::nullopt});
  screen_.refresh();
}

bool FloorLayoutEditorModel::addRoom(const QString& name) {
  if (!draft_) return refuse(TableServiceTexts::editLayoutClosed());
  if (!screen_.hooks().newRoomId) return false;
  // The id is made before the edit, so the new room can be shown as soon as the draft has accepted
  // it.
  const std::string id = screen_.hooks().newRoomId();
  const std::string typed = name.toStdString();
  if (!change([&](const FloorPlanDraft& draft, const FloorPlan& live) { return draft.addRoom(live, typed, id); }))
    return false;
  screen_.showRoom(id);
  return true;
}

bool FloorLayoutEditorModel::renameRoom(const QString& roomId, const QString& name) {
  const std::string id = roomId.toStdString();
  const std::string typed = name.toStdString();
  return change([&](const FloorPlanDraft& draft, const FloorPlan& live) { return draft.renameRoom(live, id, typed); });
}

bool FloorLayoutEditorModel::deleteRoomCheck(const std::string& roomId) {
  if (!draft_) return refuse(TableServiceTexts::editLayoutClosed());
  const auto live = tryLive();
  if (!live) return false;
  // A dry run: the resulting draft is thrown away and only a refusal is reported.
  // deleteRoomConfirmed repeats the edit for real, on the plan as it is by then.
  const DraftResult trial = draft_->deleteRoom(*live, roomId);
  if (const auto* refused = std::get_if<DraftRefused>(&trial)) return refuse(QString::fromStdString(refused->message));
  return true;
}

RiskQuestion FloorLayoutEditorModel::deleteRoomQuestion(const std::string& roomId) const {
  // Kept in a local because room points into it.
  const FloorPlan shown = screen_.shownPlan();
  const RoomModel* room = shown.room(roomId);
  const std::string name = room ? editorTrimmed(room->name) : std::string();
  return RiskQuestion{TableServiceTexts::deleteRoomTitle(), TableServiceTexts::removedFromPlan(QString::fromStdString(name)),
                      TableServiceTexts::deleteRoom(), QStringLiteral("delete"), nullptr};
}

bool FloorLayoutEditorModel::deleteRoomConfirmed(const std::string& roomId) {
  if (!change([&](const FloorPlanDraft& draft, const FloorPlan& plan) { return draft.deleteRoom(plan, roomId); }))
    return false;
  // Drops the choice of room, since it may name the one just deleted.
  screen_.showRoom(std::nullopt);
  return true;
}

void FloorLayoutEditorModel::resizeRoom(int columns, int rows) {
  const std::string id = screen_.shownRoomId().toStdString();
  if (id.empty()) return;
  change([&](const FloorPlanDraft& draft, const FloorPlan& live) { return draft.resizeRoom(live, id, columns, rows); });
}

void FloorLayoutEditorModel::dropRoomOnChip(const QString& draggedRoomId, const QString& targetRoomId) {
  if (draggedRoomId == targetRoomId) return;
  if (!draft_) {
    refuse(TableServiceTexts::editLayoutClosed());
    return;
  }
  const auto live = tryLive();
  if (!live) return;
  // The target is looked up in the plan with the draft applied, so room moves made earlier in this
  // editing round count.
  const std::vector<RoomModel> sorted = sortRooms(draft_->apply(*live).rooms);
  const auto at = std::find_if(sorted.begin(), sorted.end(),
                               [&](const RoomModel& room) { return room.id == targetRoomId.toStdString(); });
  if (at == sorted.end()) {
    refuse(TableServiceTexts::roomGone());
    return;
  }
  // The dragged room is still part of the list: with A, B, C in order, dropping A on C gives index
  // 2.
  const int index = int(at - sorted.begin());
  const std::string dragged = draggedRoomId.toStdString();
  change([&](const FloorPlanDraft& draft, const FloorPlan& plan) { return draft.moveRoom(plan, dragged, index); });
}

// ---- panels ----

std::optional<std::string> FloorLayoutEditorModel::typedNameProblem(const FloorPlan& live, const std::string& tableId) const {
  // Text typed for another table says nothing about this one.
  if (!draft_ || !typedName_ || typedName_->first != tableId) return std::nullopt;
  // A pending table isn't in the draft, so its name is checked directly against the tables. A
  // table in the plan goes through a trial update, whose draft is thrown away.
  if (pending_ && pending_->id == tableId)
    return tableNameRefusal(draft_->apply(live).tables, typedName_->second);
  FloorPlanDraft::TableUpdate update;
  update.name = typedName_->second;
  const DraftResult trial = draft_->updateTable(live, tableId, update);
  if (const auto* refused = std::get_if<DraftRefused>(&trial)) return refused->message;
  return std::nullopt;
}

// Keeps the typed text even when the draft refuses it. The field can go on showing it while
// panelNameProblem gives the reason, and the draft holds the last accepted name.
void FloorLayoutEditorModel::panelRename(const QString& text) {
  const std::string typed = text.toStdString();
  if (selectedId_ && screen_.shownPlan().table(*selectedId_)) {
    typedName_ = std::pair(*selectedId_, typed);
    // Not sent through change(), which would raise a toast on a refusal; here a half-typed name
    // just isn't taken into the draft.
    if (draft_ && screen_.live() && !saving_) {
      FloorPlanDraft::TableUpdate update;
      update.name = typed;
      DraftResult result = draft_->updateTable(*screen_.live(), *selectedId_, update);
      if (auto* accepted = std::get_if<DraftAccepted>(&result)) {
        draft_ = std::move(accepted->draft);
      }
    }
  } else if (pending_) {
    pending_->name = typed;
    typedName_ = std::pair(pending_->id, typed);
  }
  screen_.refresh();
}

// A table in the plan is changed in the draft and may be refused. A pending one only has its form
// state changed, and the draft judges it when it is added.
void FloorLayoutEditorModel::panelSeats(int seats) {
  if (selectedId_ && screen_.shownPlan().table(*selectedId_)) {
    const std::string id = *selectedId_;
    FloorPlanDraft::TableUpdate update;
    update.seats = seats;
    change([&](const FloorPlanDraft& draft, const FloorPlan& live) { return draft.updateTable(live, id, update); });
  } else if (pending_) {
    pending_->seats = seats;
    screen_.refresh();
  }
}

void FloorLayoutEditorModel::panelShape(TableShape shape) {
  if (selectedId_ && screen_.shownPlan().table(*selectedId_)) {
    // A waiting drop needs the shape to find its cell, so choosing one places the table instead of
    // merely updating it.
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
    screen_.refresh();
  }
}

void FloorLayoutEditorModel::panelRoom(const QString& roomId) {
  if (!selectedId_ || !screen_.shownPlan().table(*selectedId_)) return;  // a new table keeps the room it was added in
  const std::string id = *selectedId_;
  FloorPlanDraft::TableUpdate update;
  update.roomId = roomId.toStdString();
  if (change([&](const FloorPlanDraft& draft, const FloorPlan& live) { return draft.updateTable(live, id, update); })) {
    // The table now belongs to another room, so the view follows it there.
    screen_.showRoom(roomId.toStdString());
  }
}

// Closing only deselects a table of the plan and forgets its waiting drop, but it discards a
// pending table together with what was entered for it.
void FloorLayoutEditorModel::panelClose() {
  if (selectedId_ && screen_.shownPlan().table(*selectedId_)) {
    setSelected(std::nullopt);
    waiting_.reset();
  } else {
    pending_.reset();
  }
  screen_.refresh();
}

void FloorLayoutEditorModel::rotateSelected() {
  if (!selectedId_) return;
  const std::string id = *selectedId_;
  change([&](const FloorPlanDraft& draft, const FloorPlan& live) { return draft.rotate(live, id); });
}

void FloorLayoutEditorModel::removeSelectedFromPlan() {
  if (!selectedId_ || saving_) return;
  if (!draft_) {
    refuse(TableServiceTexts::editLayoutClosed());
    return;
  }
  const auto live = tryLive();
  if (!live) return;
  // unplace gives the new draft directly, with no refusal to handle, so this method makes
  // change()'s checks on saving, draft and live plan itself.
  draft_ = draft_->unplace(*live, *selectedId_);
  screen_.refresh();
}

QCoro::Task<bool> FloorLayoutEditorModel::deleteTableCheck() {
  if (!selectedId_) co_return false;
  const FloorPlan plan = screen_.shownPlan();
  const TableModel* found = plan.table(*selectedId_);
  if (!found) co_return false;
  const TableModel table = *found;
  // Without a check hook, a table found in the plan may go on to the question.
  if (!screen_.hooks().checkDeletable) co_return true;
  const std::weak_ptr<bool> alive = alive_;
  try {
    auto checking = screen_.hooks().checkDeletable(table);
    co_await std::move(checking);
  } catch (...) {
    if (alive.expired() || !*alive.lock()) co_return false;
    co_return refuse(friendlyError(std::current_exception(), TableServiceTexts::tableCheckFailed()));
  }
  // The selection may have moved during the wait, and the check would then speak for another
  // table. The alive test comes first because selectedId_ is itself a member.
  co_return !alive.expired() && *alive.lock() && selectedId_ == table.id;
}

// The constructor calls this before a table is selected and gets an empty name; pageChanged puts
// the current table's message in later.
RiskQuestion FloorLayoutEditorModel::deleteTableQuestion() const {
  std::string name;
  if (selectedId_) {
    const FloorPlan plan = screen_.shownPlan();
    if (const TableModel* table = plan.table(*selectedId_)) name = table->name;
  }
  return RiskQuestion{TableServiceTexts::deleteTableTitle(), TableServiceTexts::removedFromPlan(QString::fromStdString(name)),
                      TableServiceTexts::deleteTable(), QStringLiteral("delete"), nullptr};
}

void FloorLayoutEditorModel::deleteTableConfirmed(const std::string& tableId) {
  if (!change([&](const FloorPlanDraft& draft, const FloorPlan& live) {
        // deleteTable gives a bare draft, so it is wrapped as accepted to fit change(), which
        // still refuses when no draft is open.
        return DraftResult(DraftAccepted{draft.deleteTable(live, tableId), std::nullopt});
      }))
    return;
  if (selectedId_ == tableId) setSelected(std::nullopt);
  screen_.refresh();
}

// ---- drags ----

std::optional<DropPreview> FloorLayoutEditorModel::previewDrop(const LayoutDrag& drag, QPointF pointer) const {
  // The cell is worked out from pointer and grab together, so a drag without a grab gets no
  // outline.
  if (!draft_ || !drag.grab || !screen_.live()) return std::nullopt;
  const DropCell cell = dropCell(pointer, *drag.grab);
  const std::optional<DropTrial::Outcome> tried = screen_.tryDrop(drag.tableId, cell.column, cell.row);
  if (!tried) return std::nullopt;
  return DropPreview{tried->fits, tried->footprint};
}

void FloorLayoutEditorModel::dropTable(const LayoutDrag& drag, QPointF pointer) {
  const std::string roomId = screen_.shownRoomId().toStdString();
  // The landing cell can't be worked out yet. The pointer and room are stored and the table is
  // selected, so that its panel can ask for a shape; placeDropped then finishes the job.
  if (!drag.grab) {
    pending_.reset();
    setSelected(drag.tableId);
    waiting_ = WaitingDrop{pointer, roomId, drag.tableId};
    screen_.refresh();
    return;
  }
  const DropCell cell = dropCell(pointer, *drag.grab);
  if (change([&](const FloorPlanDraft& draft, const FloorPlan& live) {
        return draft.placeAt(live, drag.tableId, cell.column, roomId, cell.row);
      }) &&
      !screen_.narrow()) {
    // On a narrow screen a drop leaves the selection alone, so it doesn't bring up the table's
    // panel.
    setSelected(drag.tableId);
    screen_.refresh();
  }
}

void FloorLayoutEditorModel::placeDropped(TableShape shape) {
  if (!waiting_) return;
  const WaitingDrop drop = *waiting_;
  const FloorPlan plan = screen_.shownPlan();
  const TableModel* table = plan.table(drop.tableId);
  if (!table) return;
  const TableGeometry& geometry = TableGeometry::of(shape, table->seats, 0);
  // Acts as if the table had been held by its middle, just as trayDragOf does for a table that
  // already has a shape.
  const DropCell cell = dropCell(drop.pointer, footprintMiddle(geometry));
  if (change([&](const FloorPlanDraft& draft, const FloorPlan& live) {
        return draft.placeAt(live, drop.tableId, cell.column, drop.roomId, cell.row, shape);
      })) {
    // Cleared only on success: after a refusal the drop still waits, and another shape can be
    // tried at the same spot.
    waiting_.reset();
    screen_.refresh();
  }
}

std::optional<TableModel> FloorLayoutEditorModel::selectedTable() const {
  if (!editing() || !selectedId_) return std::nullopt;
  const FloorPlan plan = screen_.shownPlan();
  // Returned as a copy, because the plan it points into ends with this call.
  if (const TableModel* table = plan.table(*selectedId_)) return *table;
  return std::nullopt;
}

// By hasPanel's rule a panel without a selected table is about the pending one, so pending_ is set
// whenever this is true. The error texts below rely on that.
bool FloorLayoutEditorModel::panelAdding() const { return hasPanel() && !selectedTable(); }

QString FloorLayoutEditorModel::panelName() const {
  if (const auto table = selectedTable()) return QString::fromStdString(table->name);
  if (editing() && pending_) return QString::fromStdString(pending_->name);
  return {};
}

QString FloorLayoutEditorModel::panelNameText() const {
  const auto table = selectedTable();
  const std::optional<std::string> id = table ? std::optional(table->id)
                                     : editing() && pending_ ? std::optional(pending_->id)
                                                             : std::nullopt;
  // Text typed for the shown table wins over its stored name, so a refused name stays in the field
  // instead of jumping back.
  if (id && typedName_ && typedName_->first == *id) return QString::fromStdString(typedName_->second);
  return panelName();
}

QVariant FloorLayoutEditorModel::panelSeatsValue() const {
  if (const auto table = selectedTable()) return table->seats;
  if (editing() && pending_ && pending_->seats) return *pending_->seats;
  // An invalid value stands for seats not chosen yet.
  return {};
}

// Gives the shape's enum number, or -1 while there is no table or its shape hasn't been chosen.
int FloorLayoutEditorModel::panelShapeValue() const {
  if (const auto table = selectedTable()) return table->shape ? int(*table->shape) : -1;
  if (editing() && pending_ && pending_->shape) return int(*pending_->shape);
  return -1;
}

QString FloorLayoutEditorModel::panelRoomId() const {
  if (const auto table = selectedTable())
    return table->placement ? QString::fromStdString(table->placement->roomId) : QString();
  if (editing() && pending_) return QString::fromStdString(pending_->roomId);
  return {};
}

std::vector<RoomChipRow> FloorLayoutEditorModel::panelRoomsNow() const {
  std::vector<RoomChipRow> out;
  if (!hasPanel()) return out;
  const FloorPlan plan = screen_.shownPlan();
  if (selectedTable()) {
    for (const FloorRoom& each : floorRooms(plan)) out.push_back(editorRoomChoice(each.room));
  } else if (pending_) {
    // A new table offers only the room it is being added to.
    if (const RoomModel* room = plan.room(pending_->roomId)) out.push_back(editorRoomChoice(*room));
  }
  return out;
}

bool FloorLayoutEditorModel::panelPlaced() const {
  const auto table = selectedTable();
  return table && table->placement.has_value();
}

QString FloorLayoutEditorModel::panelSeatsError() const {
  // Silent until Add has been pressed once, so a fresh form doesn't open full of errors.
  if (!panelSubmitted_ || !panelAdding() || pending_->seats) return {};
  return TableServiceTexts::chooseSeats();
}

QString FloorLayoutEditorModel::panelShapeError() const {
  if (!panelSubmitted_ || !panelAdding() || pending_->shape) return {};
  return TableServiceTexts::chooseShape();
}

QString FloorLayoutEditorModel::panelRoomError() const {
  if (!panelSubmitted_ || !panelAdding() || !pending_->roomId.empty()) return {};
  return TableServiceTexts::chooseRoom();
}

// The first problem found wins, so a form that lacks both seats and shape names seats.
QString FloorLayoutEditorModel::panelErrorField() const {
  if (!panelNameProblem().isEmpty()) return QStringLiteral("name");
  if (!panelSeatsError().isEmpty()) return QStringLiteral("seats");
  if (!panelShapeError().isEmpty()) return QStringLiteral("shape");
  if (!panelRoomError().isEmpty()) return QStringLiteral("room");
  return {};
}

void FloorLayoutEditorModel::pressAddPendingTable() {
  if (!pending_) return;
  // From now on the form shows what it lacks.
  panelSubmitted_ = true;
  // Without a live plan the name passes this test; change() still has to get a plan, and the draft
  // judges the name then.
  const bool named = !screen_.live() || !typedNameProblem(*screen_.live(), pending_->id);
  if (!named || !pending_->seats || !pending_->shape || pending_->roomId.empty()) {
    Q_EMIT changed();
    return;
  }
  // A copy, because its id is still needed after pending_ is cleared below.
  const PendingTable adding = *pending_;
  if (!change([&](const FloorPlanDraft& draft, const FloorPlan& live) {
        return draft.addTable(live, adding.id, adding.name, adding.roomId, *adding.seats, *adding.shape);
      })) {
    Q_EMIT changed();
    return;
  }
  pending_.reset();
  // On a wide screen the panel goes on to show the table just added; on a narrow one it isn't
  // selected.
  if (!screen_.narrow()) setSelected(adding.id);
  screen_.refresh();
}

void FloorLayoutEditorModel::chooseShape(int shape) {
  // The shape arrives as a plain number, so one outside the range from round to long_ is dropped
  // before the cast.
  if (shape < int(TableShape::round) || shape > int(TableShape::long_)) return;
  panelShape(TableShape(shape));
}

// ---- the sliders ----

void FloorLayoutEditorModel::moveWidthSlider(double value) {
  // The room is resized only when roomSliderReport gives a size; the height is passed on
  // unchanged.
  if (const auto report = roomSliderReport(value, minimumColumns(), screen_.roomColumns())) resizeRoom(*report, screen_.roomRows());
}

void FloorLayoutEditorModel::moveHeightSlider(double value) {
  // As with the width, but here the columns stay as they are.
  if (const auto report = roomSliderReport(value, minimumRows(), screen_.roomRows())) resizeRoom(screen_.roomColumns(), *report);
}

QVariantMap FloorLayoutEditorModel::floorDragOf(const QString& tableId, double x, double y, double cellSize) const {
  QVariantMap out{{QStringLiteral("tableId"), tableId}, {QStringLiteral("hasGrab"), false}};
  // Written as a negated test so that a NaN cell size is turned away along with zero and negative
  // ones.
  if (!(cellSize > 0)) return out;
  out[QStringLiteral("hasGrab")] = true;
  // Grabs are kept in cells: a press at x 90 with cells of 60 gives 1.5.
  out[QStringLiteral("grabX")] = x / cellSize;
  out[QStringLiteral("grabY")] = y / cellSize;
  return out;
}

QVariantMap FloorLayoutEditorModel::trayDragOf(const QString& tableId) const {
  QVariantMap out{{QStringLiteral("tableId"), tableId}, {QStringLiteral("hasGrab"), false}};
  const FloorPlan plan = screen_.shownPlan();
  const TableModel* table = plan.table(tableId.toStdString());
  // Without a shape there is no footprint to hold, so the drag carries no grab and its drop will
  // wait for one.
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

QVariantMap FloorLayoutEditorModel::dropOutline() const {
  if (!outline_) return QVariantMap{{QStringLiteral("shown"), false}};
  const CellRect& cells = outline_->cells;
  // Position and size are in cells: an outline from left 2 to right 5 has width 3.
  return QVariantMap{{QStringLiteral("shown"), true},
                     {QStringLiteral("fits"), outline_->fits},
                     {QStringLiteral("x"), cells.left},
                     {QStringLiteral("y"), cells.top},
                     {QStringLiteral("width"), cells.right - cells.left},
                     {QStringLiteral("height"), cells.bottom - cells.top}};
}

bool FloorLayoutEditorModel::overFloor(QPointF pointer) const {
  // Both edges count as floor: in a room 12 columns wide, x is accepted from 0 up to and including
  // 12.
  return pointer.x() >= 0 && pointer.y() >= 0 && pointer.x() <= screen_.roomColumns() && pointer.y() <= screen_.roomRows();
}

void FloorLayoutEditorModel::dragMoved(const QVariantMap& drag, QPointF pointer) {
  if (!overFloor(pointer)) {
    dragLeft();
    return;
  }
  // Remembered even when no outline can be shown, because dragDropped takes its position from
  // here.
  dragPointer_ = pointer;
  const std::optional<DropPreview> next = previewDrop(editorDragOf(drag), pointer);
  // A pointer move that leaves the preview the same sends no signal.
  if (next == outline_) return;
  outline_ = next;
  Q_EMIT dropOutlineChanged();
}

void FloorLayoutEditorModel::dragLeft() {
  dragPointer_.reset();
  if (!outline_) return;
  outline_.reset();
  Q_EMIT dropOutlineChanged();
}

void FloorLayoutEditorModel::dragDropped(const QVariantMap& drag) {
  // Read before dragLeft clears it. No pointer means that the drag was last seen off the floor,
  // and the drop is then ignored.
  const std::optional<QPointF> pointer = dragPointer_;
  dragLeft();
  if (!pointer || !editing()) return;
  dropTable(editorDragOf(drag), *pointer);
}

void FloorLayoutEditorModel::pressDone() {
  if (saving_) return;
  // A QCoro task starts at once and runs on after its handle is dropped, so the save needs no
  // owner here.
  saveFloorPlan();
}


void FloorLayoutEditorModel::pressAddRoom() {
  if (!editing()) return;
  askAddRoom();
}

void FloorLayoutEditorModel::editRoom(const std::string& roomId) {
  if (!editing()) return;
  askEditRoom(roomId);
}

// ---- the room dialogs ----

QCoro::Task<void> FloorLayoutEditorModel::askAddRoom() {
  // The dialog calls submit later, when the editor may be gone, so the handler holds a guarded
  // pointer.
  QPointer<FloorLayoutEditorModel> self(this);
  PromptSubmit submit = [self](QPointer<DialogResult> dialog, QString text) {
    // A refusal shows its toast and keeps the dialog open.
    if (self && self->addRoom(text) && dialog) dialog->close(true);
    return editorNothing();
  };
  TextPromptOptions options;
  options.capitalizeWords = true;
  options.limit = textLimits::roomName;
  auto asking = showTextPromptDialog(QPointer<QQuickItem>(screen_.view()), TableServiceTexts::addRoom(), TableServiceTexts::roomName(),
                                     TableServiceTexts::enterRoomName(), std::move(submit),
                                     TableServiceTexts::addRoom(), options);
  co_await std::move(asking);
}

QCoro::Task<void> FloorLayoutEditorModel::askEditRoom(std::string roomId) {
  const FloorPlan plan = screen_.shownPlan();
  const RoomModel* room = plan.room(roomId);
  // A room that has left the shown plan opens no dialog.
  if (!room) co_return;
  QPointer<FloorLayoutEditorModel> self(this);
  PromptSubmit submit = [self, roomId](QPointer<DialogResult> dialog, QString text) {
    // A refused name leaves the dialog open with its text, since renameRoom has already shown the
    // toast.
    if (self && self->renameRoom(QString::fromStdString(roomId), text) && dialog) dialog->close(true);
    return editorNothing();
  };
  TextPromptOptions options;
  options.capitalizeWords = true;
  options.limit = textLimits::roomName;
  options.initialText = QString::fromStdString(room->name).trimmed();
  // Makes the dialog's Delete Room action. Its precheck tries the deletion without keeping it; the
  // draft changes only in the step after the question.
  options.riskyAction = [self, roomId](QObject*) -> AppAction* {
    if (!self) return nullptr;
    auto* action = new AppAction(TableServiceTexts::deleteRoom(), AppAction::Risky);
    action->setIcon(QStringLiteral("delete"));
    action->setRisk(new AppRiskConfirm(self->deleteRoomQuestion(roomId), action));
    action->setPrecheck([self, roomId] { return editorAnswer(self && self->deleteRoomCheck(roomId)); });
    action->setThenOnScreen([self, roomId] {
      if (!self || !self->deleteRoomConfirmed(roomId)) return;
      // The question has closed: the Edit Room dialog is the one open.
      if (QObject* editDialog = openDialogOf(self->screen_.view()))
        if (auto* result = editDialog->property("result").value<DialogResult*>()) result->dismiss();
    });
    return action;
  };
  auto asking = showTextPromptDialog(QPointer<QQuickItem>(screen_.view()), TableServiceTexts::saveRoom(), TableServiceTexts::roomName(),
                                     TableServiceTexts::enterRoomName(), std::move(submit),
                                     TableServiceTexts::editRoom(), options);
  co_await std::move(asking);
}

}  // namespace quorvel

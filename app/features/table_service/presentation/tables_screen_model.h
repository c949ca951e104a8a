#pragma once

// The decisions behind the Tables page: service mode (rooms as chips, the shown room, the
// overlap message, the tray, a tap opening the table's details, the pay link) and Edit Layout
// (the draft over the live plan, the selected or new table's panel, drops, room edits, Done and
// Cancel). Every flow is an invokable; its collaborators come through `TablesScreenHooks`, so
// tests run it without a window.

#include "core/providers/providers.h"
#include "features/tables/models/floor_plan.h"
#include "features/tables/models/floor_plan_draft.h"
#include "features/tables/models/floor_rooms.h"
#include "features/tables/models/table_model.h"
#include "shared/widgets/app_action.h"
#include "shared/widgets/app_notify.h"
#include "features/table_service/presentation/floor_table_list.h"
#include "features/table_service/presentation/table_service_texts.h"
#include "shared/widgets/row_list.h"
#include "shared/widgets/screen_model.h"

#include <QMatrix4x4>
#include <QPointF>
#include <QSizeF>
#include <QPointer>
#include <QVariantMap>
#include <QQuickItem>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quorvel {

struct LayoutDrag;
class AsyncFact;

struct TablesScreenHooks {
  // The live plan; throws "Still loading. Try again." while either half is loading.
  std::function<FloorPlan()> livePlan;
  std::function<void(NotifyKind::Value, QString)> toast;
  std::function<std::string()> newTableId;
  std::function<std::string()> newRoomId;
  // Throws the refusal when the table may not go.
  std::function<QCoro::Task<void>(TableModel)> checkDeletable;
  std::function<QCoro::Task<void>(FloorPlanChanges)> saveFloorPlan;
  // The table details dialog; true when its answer is to take an order.
  std::function<QCoro::Task<bool>(std::string tableId, bool autoStartPayment)> showTableDetails;
  std::function<QCoro::Task<void>(std::string tableId)> openOrderFor;
  std::function<void(QString location)> navigate;
  std::function<QString()> location;
};

// The new table being set up in Edit Layout, not yet in the draft.
struct PendingTable {
  std::string id;
  std::string name;
  std::string roomId;
  std::optional<int> seats;
  std::optional<TableShape> shape;
};

// A shapeless tray table dropped on the floor, waiting for its shape.
struct WaitingDrop {
  QPointF pointer;
  std::string roomId;
  std::string tableId;
};

// A drop preview: whether it fits, and the cells to outline.
struct DropPreview {
  bool fits = false;
  CellRect cells;
  bool operator==(const DropPreview&) const = default;
};

// A room as a chip: the page's chips (roomId, label, openBill) and the rooms the open panel
// offers (roomId, label). Which one is selected is the screen's, not the chip's.
struct RoomChipRow {
  QString roomId;
  QString label;
  bool openBill = false;
};

// The hooks of the running app: the container's floor, the window's dialogs and toasts, the router.
class TablesScreenModel;
TablesScreenHooks tablesScreenHooksFor(ProviderContainer& container, QPointer<TablesScreenModel> screen);

class TablesScreenModel : public ScreenModel {
  Q_OBJECT
  QML_ELEMENT
  Q_MOC_INCLUDE("shared/widgets/async_data_view.h")
  // The route's inputs: "tableId" and whether "action" is "pay".
  Q_PROPERTY(QString tableId READ linkTableId WRITE setLinkTableId NOTIFY linkChanged)
  Q_PROPERTY(bool autoStartPayment READ linkPay WRITE setLinkPay NOTIFY linkChanged)
  Q_PROPERTY(quorvel::AsyncFact* floorFact READ floorFact CONSTANT)
  Q_PROPERTY(QString errorTitle READ errorTitle CONSTANT)
  Q_PROPERTY(bool hasTray READ hasTray NOTIFY changed)
  Q_PROPERTY(bool panelAdding READ panelAdding NOTIFY changed)
  Q_PROPERTY(QString panelName READ panelName NOTIFY changed)
  Q_PROPERTY(QString panelNameText READ panelNameText NOTIFY changed)
  Q_PROPERTY(QVariant panelSeatCount READ panelSeatsValue NOTIFY changed)
  Q_PROPERTY(int panelShapeIndex READ panelShapeValue NOTIFY changed)
  Q_PROPERTY(QString panelRoomId READ panelRoomId NOTIFY changed)
  Q_PROPERTY(quorvel::RowListModel* panelRooms READ panelRooms CONSTANT)
  Q_PROPERTY(bool panelPlaced READ panelPlaced NOTIFY changed)
  Q_PROPERTY(bool panelSubmitted READ panelSubmitted NOTIFY changed)
  Q_PROPERTY(QString panelSeatsError READ panelSeatsError NOTIFY changed)
  Q_PROPERTY(QString panelShapeError READ panelShapeError NOTIFY changed)
  Q_PROPERTY(QString panelRoomError READ panelRoomError NOTIFY changed)
  Q_PROPERTY(QString panelErrorField READ panelErrorField NOTIFY changed)
  Q_PROPERTY(QVariantMap dropOutline READ dropOutline NOTIFY dropOutlineChanged)
  Q_PROPERTY(quorvel::AppAction* cancelAction READ cancelAction CONSTANT)
  Q_PROPERTY(quorvel::AppAction* deleteTableAction READ deleteTableAction CONSTANT)
  Q_PROPERTY(bool editing READ editing NOTIFY changed)
  Q_PROPERTY(bool saving READ saving NOTIFY changed)
  Q_PROPERTY(bool narrow READ narrow NOTIFY changed)
  Q_PROPERTY(bool actionsBelowChips READ actionsBelowChips NOTIFY changed)
  Q_PROPERTY(bool floorHidden READ floorHidden NOTIFY changed)
  Q_PROPERTY(bool showsNoRoomsCard READ showsNoRoomsCard NOTIFY changed)
  Q_PROPERTY(QString hint READ hint NOTIFY changed)
  Q_PROPERTY(QString overlapMessage READ overlapMessage NOTIFY changed)
  Q_PROPERTY(QStringList chipLabels READ chipLabels NOTIFY changed)
  Q_PROPERTY(QString shownRoomId READ shownRoomId NOTIFY changed)
  Q_PROPERTY(bool hasPanel READ hasPanel NOTIFY changed)
  Q_PROPERTY(QString panelTitle READ panelTitle NOTIFY changed)
  Q_PROPERTY(QString panelHint READ panelHint NOTIFY changed)
  Q_PROPERTY(QString panelNameProblem READ panelNameProblem NOTIFY changed)
  Q_PROPERTY(quorvel::RowListModel* chips READ chips CONSTANT)
  Q_PROPERTY(bool hasRoom READ hasRoom NOTIFY changed)
  Q_PROPERTY(int roomColumns READ roomColumns NOTIFY changed)
  Q_PROPERTY(int roomRows READ roomRows NOTIFY changed)
  Q_PROPERTY(int minimumColumns READ minimumColumns NOTIFY changed)
  Q_PROPERTY(int minimumRows READ minimumRows NOTIFY changed)
  Q_PROPERTY(FloorTableList* floorTables READ floorTables CONSTANT)
  Q_PROPERTY(FloorTableList* trayTableList READ trayTableList CONSTANT)
  Q_PROPERTY(bool canAddTable READ canAddTable NOTIFY changed)
  Q_PROPERTY(quorvel::TableServiceTexts* texts READ texts CONSTANT)

 public:
  explicit TablesScreenModel(QObject* parent = nullptr);
  ~TablesScreenModel() override;

  // Tests give their own; in a window the container's are used.
  void useHooks(TablesScreenHooks hooks) {
    hooks_ = std::move(hooks);
    hooksGiven_ = true;
  }
  // The live plan changed (or first arrived): redraws; a selected room gone falls back to the first.
  void setLivePlan(std::optional<FloorPlan> plan);

  // The route's inputs; the deep link runs once per screen, after its first frame.
  QCoro::Task<void> runDeepLink();
  QString linkTableId() const { return linkTableId_ ? QString::fromStdString(*linkTableId_) : QString(); }
  void setLinkTableId(const QString& id);
  bool linkPay() const { return linkPay_; }
  void setLinkPay(bool pay);
  // Whether the member may arrange the floor ("tablesWrite"): the no-rooms card's Add Room checks it
  // (its button is behind a gate); tests set it.
  void setMayEditTables(bool may);
  AsyncFact* floorFact() const { return fact_.get(); }
  static QString errorTitle() { return TableServiceTexts::floorLoadFailed(); }
  Q_INVOKABLE void retry();

  // What the floor shows.
  bool editing() const { return draft_.has_value(); }
  bool saving() const { return saving_; }
  bool narrow() const { return narrow_; }
  bool actionsBelowChips() const { return width_ < 900; }
  bool floorHidden() const { return narrow_ && hasPanel(); }
  bool showsNoRoomsCard() const;
  QString hint() const;
  QString overlapMessage() const;
  QStringList chipLabels() const;
  QString shownRoomId() const;
  FloorPlan shownPlan() const;
  std::vector<FloorRoom> rooms() const;
  std::optional<FloorRoom> shownRoom() const;
  std::vector<std::string> overlapping() const;
  std::vector<TableModel> trayTables() const;
  bool hasPanel() const;
  QString panelTitle() const;
  QString panelHint() const;
  QString panelNameProblem() const;
  const std::optional<std::string>& selectedId() const { return selectedId_; }
  const std::optional<PendingTable>& pending() const { return pending_; }
  const std::optional<FloorPlanDraft>& draft() const { return draft_; }

  RowList<RoomChipRow>* chips() const { return chips_.get(); }
  bool hasTray() const { return tray_->count() > 0; }
  bool panelAdding() const;
  QString panelName() const;
  // The name field's text: what was typed into this panel, else the table's name; another
  // table's panel starts from that table's name.
  QString panelNameText() const;
  QVariant panelSeatsValue() const;
  int panelShapeValue() const;
  QString panelRoomId() const;
  RowList<RoomChipRow>* panelRooms() const { return panelRooms_.get(); }
  bool panelPlaced() const;
  bool panelSubmitted() const { return panelSubmitted_; }
  QString panelSeatsError() const;
  QString panelShapeError() const;
  QString panelRoomError() const;
  // The topmost field of the panel showing an error ("name", "seats", "shape", "room"), or empty:
  // the one "Add Table" scrolls to and focuses.
  QString panelErrorField() const;
  QVariantMap dropOutline() const;
  bool hasRoom() const { return shownRoom().has_value(); }
  int roomColumns() const;
  int roomRows() const;
  int minimumColumns() const;
  int minimumRows() const;
  FloorTableList* floorTables() const { return floorTables_; }
  FloorTableList* trayTableList() const { return tray_; }
  bool canAddTable() const { return editing() && hasRoom(); }
  TableServiceTexts* texts() const { return texts_; }

  // The room view's cell size in a width x height space; the pan-and-zoom step of a pinch.
  Q_INVOKABLE double cellSizeFor(double width, double height, bool withTray) const;
  Q_INVOKABLE QMatrix4x4 zoomed(const QMatrix4x4& transform, double factor, QPointF centre) const;
  // The pan of a drag on the floor, kept within the zoomed room.
  Q_INVOKABLE QMatrix4x4 panned(const QMatrix4x4& transform, QPointF delta, QSizeF viewport) const;
  // A point of the zoomed viewport in the floor box's cells.
  Q_INVOKABLE QPointF cellsAt(const QMatrix4x4& transform, QPointF inViewport, QPointF boxOrigin, double cellSize) const;
  Q_INVOKABLE double zoomOfTransform(const QMatrix4x4& transform) const;

  // Layout: the floor area's width at its last layout.
  Q_INVOKABLE void setFloorWidth(double width);

  // Service mode and both modes.
  Q_INVOKABLE void selectRoom(const QString& roomId);
  Q_INVOKABLE void tapTable(const QString& tableId);
  QCoro::Task<void> showTableDetails(std::string tableId, bool autoStartPayment = false);

  // Edit Layout.
  Q_INVOKABLE void openEditLayout();
  Q_INVOKABLE void leaveEditLayout();
  // Cancel's check: leaves at once (false) when nothing changed, else the question is needed.
  bool cancelNeedsQuestion();
  static RiskQuestion discardQuestion();
  AppAction* cancelAction() const { return cancelAction_; }
  QCoro::Task<void> saveFloorPlan();
  Q_INVOKABLE void startAddTable();
  // The Add Room and Edit Room dialogs: true when the dialog may close.
  Q_INVOKABLE bool addRoom(const QString& name);
  Q_INVOKABLE bool renameRoom(const QString& roomId, const QString& name);
  // The Edit Room dialog's Delete Room: the check (a refusal toasts), the question, and the
  // deletion once confirmed.
  bool deleteRoomCheck(const std::string& roomId);
  RiskQuestion deleteRoomQuestion(const std::string& roomId) const;
  bool deleteRoomConfirmed(const std::string& roomId);
  Q_INVOKABLE void resizeRoom(int columns, int rows);
  Q_INVOKABLE void dropRoomOnChip(const QString& draggedRoomId, const QString& targetRoomId);
  // The sliders: a moved Width or Height slider's value.
  Q_INVOKABLE void moveWidthSlider(double value);
  Q_INVOKABLE void moveHeightSlider(double value);

  // The buttons and chips of the page; the dialogs they open need a window.
  Q_INVOKABLE void pressDone();
  Q_INVOKABLE void pressChip(const QString& roomId);
  Q_INVOKABLE void pressAddRoom();
  Q_INVOKABLE void pressAddRoomOnCard();
  Q_INVOKABLE void pressAddPendingTable();
  Q_INVOKABLE void chooseShape(int shape);

  // The open panel.
  Q_INVOKABLE void panelRename(const QString& text);
  Q_INVOKABLE void panelSeats(int seats);
  void panelShape(TableShape shape);
  Q_INVOKABLE void panelRoom(const QString& roomId);
  Q_INVOKABLE void panelClose();
  Q_INVOKABLE void rotateSelected();
  Q_INVOKABLE void removeSelectedFromPlan();
  // Delete Table's steps: the delete rule (a refusal toasts its message), the question, the deletion.
  QCoro::Task<bool> deleteTableCheck();
  RiskQuestion deleteTableQuestion() const;
  void deleteTableConfirmed(const std::string& tableId);
  AppAction* deleteTableAction() const { return deleteTableAction_; }
  // The new table's "Add Table": the form's problems (empty when it was added or refused).
  QStringList addPending();

  // Drags.
  std::optional<DropPreview> previewDrop(const LayoutDrag& drag, QPointF pointer) const;
  void dropTable(const LayoutDrag& drag, QPointF pointer);
  // The grab of a table dragged from the floor (the pointer's spot in its own pixels at the cell
  // size) or from the tray (the footprint's middle; none without a shape), as a map the drag
  // carries: tableId, hasGrab, grabX, grabY.
  Q_INVOKABLE QVariantMap floorDragOf(const QString& tableId, double x, double y, double cellSize) const;
  Q_INVOKABLE QVariantMap trayDragOf(const QString& tableId) const;
  // The drag over the floor box at a pointer in cells: over the room the outline follows it,
  // elsewhere the drag has left. A drop lands where the drag last was over the room, if it was.
  Q_INVOKABLE void dragMoved(const QVariantMap& drag, QPointF pointer);
  Q_INVOKABLE void dragLeft();
  Q_INVOKABLE void dragDropped(const QVariantMap& drag);
  // Whether a pointer in cells is over the shown room (its far edges included).
  bool overFloor(QPointF pointer) const;

  // A name that clashes or is invalid for the table, while its typed name is for it.
  std::optional<std::string> typedNameProblem(const FloorPlan& live, const std::string& tableId) const;

 Q_SIGNALS:
  void changed();
  void linkChanged();
  void dropOutlineChanged();

 protected:
  void componentComplete() override;
  void follow() override;

 private:
  bool change(const std::function<DraftResult(const FloorPlanDraft&, const FloorPlan&)>& edit);
  bool refuse(const QString& message);
  void toast(NotifyKind::Value kind, const QString& text);
  void setSelected(std::optional<std::string> id);
  void setPending(std::optional<PendingTable> pending);
  void placeDropped(TableShape shape);
  std::optional<FloorPlan> tryLive();
  void refresh();
  void readFloor();
  QCoro::Task<void> askAddRoom();
  QCoro::Task<void> askEditRoom(std::string roomId);
  static LayoutDrag dragOf(const QVariantMap& drag);
  struct Shown;
  const Shown& shown() const;
  std::vector<RoomChipRow> chipsNow() const;
  std::vector<RoomChipRow> panelRoomsNow() const;
  static QCoro::Task<bool> runDeleteCheck(QPointer<TablesScreenModel> self);

  TablesScreenHooks hooks_;
  std::optional<FloorPlan> live_;
  std::optional<std::string> linkTableId_;
  bool linkPay_ = false;
  bool deepLinkHandled_ = false;
  std::optional<std::string> selectedRoomId_;
  std::optional<FloorPlanDraft> draft_;
  std::optional<std::string> selectedId_;
  std::optional<PendingTable> pending_;
  std::optional<std::pair<std::string, std::string>> typedName_;
  std::optional<WaitingDrop> waiting_;
  bool saving_ = false;
  bool narrow_ = false;
  double width_ = 1280;
  FloorTableList* floorTables_;
  FloorTableList* tray_;
  bool hooksGiven_ = false;
  TableServiceTexts* texts_ = new TableServiceTexts(this);
  AppAction* cancelAction_ = nullptr;
  AppAction* deleteTableAction_ = nullptr;
  std::string deletingId_;
  AppRiskConfirm* deleteRisk_ = nullptr;
  bool mayEdit_ = false;
  bool panelSubmitted_ = false;
  std::optional<DropPreview> outline_;
  std::optional<QPointF> dragPointer_;  // the last pointer of the drag over the room
  std::unique_ptr<AsyncFact> fact_;
  mutable std::shared_ptr<const Shown> shown_;
  std::unique_ptr<RowList<RoomChipRow>> chips_;
  std::unique_ptr<RowList<RoomChipRow>> panelRooms_;
  ProviderContainer* followed_ = nullptr;
  std::vector<ProviderSubscription> subscriptions_;
  // Set while the screen lives; coroutines check it after every wait.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quorvel

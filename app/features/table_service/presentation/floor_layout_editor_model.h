#pragma once

// The decisions of Edit Layout on the Tables page: the draft over the live plan, the selected or
// new table's panel and its form, drags onto the floor, shapes, the room sliders, room edits,
// Delete Table, Cancel and Done, and the `saving` state that holds every edit while the layout
// saves. The page owns one; it shows the draft through the page's floor.

#include "features/tables/models/floor_plan.h"
#include "features/tables/models/floor_plan_draft.h"
#include "features/tables/models/table_model.h"
#include "features/table_service/presentation/room_chip_row.h"
#include "shared/widgets/app_action.h"
#include "shared/widgets/app_notify.h"
#include "shared/widgets/row_list.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quorvel {

class TablesScreenModel;
class TableServiceTexts;
struct LayoutDrag;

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

class FloorLayoutEditorModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The Tables page gives its own.")
  Q_PROPERTY(bool editing READ editing NOTIFY changed)
  Q_PROPERTY(bool saving READ saving NOTIFY changed)
  Q_PROPERTY(bool canAddTable READ canAddTable NOTIFY changed)
  Q_PROPERTY(bool hasPanel READ hasPanel NOTIFY changed)
  Q_PROPERTY(bool panelAdding READ panelAdding NOTIFY changed)
  Q_PROPERTY(QString panelTitle READ panelTitle NOTIFY changed)
  Q_PROPERTY(QString panelHint READ panelHint NOTIFY changed)
  Q_PROPERTY(QString panelName READ panelName NOTIFY changed)
  Q_PROPERTY(QString panelNameText READ panelNameText NOTIFY changed)
  Q_PROPERTY(QString panelNameProblem READ panelNameProblem NOTIFY changed)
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
  Q_PROPERTY(quorvel::TableServiceTexts* texts READ texts CONSTANT)

 public:
  // The page outlives its editor: the editor is its child.
  explicit FloorLayoutEditorModel(TablesScreenModel& screen);
  ~FloorLayoutEditorModel() override;

  // Opening and leaving: the page's Edit Layout button and Add Room on its no-rooms card open it;
  // Cancel (or Done once saved) leaves.
  void open();
  void leave();
  // A table tapped on the floor or in the tray: its panel opens.
  void select(const std::string& tableId);
  // The shown room's chip tapped again: the Edit Room dialog.
  void editRoom(const std::string& roomId);
  // The Add Room and Edit Room dialogs' submits: true when the dialog may close.
  bool addRoom(const QString& name);
  bool renameRoom(const QString& roomId, const QString& name);

  bool editing() const { return draft_.has_value(); }
  bool saving() const { return saving_; }
  bool canAddTable() const;
  bool hasPanel() const;
  bool panelAdding() const;
  QString panelTitle() const;
  QString panelHint() const;
  QString panelName() const;
  // The name field's text: what was typed into this panel, else the table's name; another
  // table's panel starts from that table's name.
  QString panelNameText() const;
  QString panelNameProblem() const;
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
  AppAction* cancelAction() const { return cancelAction_; }
  AppAction* deleteTableAction() const { return deleteTableAction_; }
  TableServiceTexts* texts() const;
  // The smallest room the shown room's tables allow (12 x 12 without a room).
  int minimumColumns() const;
  int minimumRows() const;
  const std::optional<std::string>& selectedId() const { return selectedId_; }
  const std::optional<PendingTable>& pending() const { return pending_; }
  const std::optional<FloorPlanDraft>& draft() const { return draft_; }

  // The page's bar and chips in Edit Layout.
  Q_INVOKABLE void pressDone();
  Q_INVOKABLE void pressAddRoom();
  Q_INVOKABLE void startAddTable();
  Q_INVOKABLE void dropRoomOnChip(const QString& draggedRoomId, const QString& targetRoomId);
  // The sliders: a moved Width or Height slider's value.
  Q_INVOKABLE void moveWidthSlider(double value);
  Q_INVOKABLE void moveHeightSlider(double value);

  // The open panel.
  Q_INVOKABLE void panelRename(const QString& text);
  Q_INVOKABLE void panelSeats(int seats);
  Q_INVOKABLE void chooseShape(int shape);
  Q_INVOKABLE void panelRoom(const QString& roomId);
  Q_INVOKABLE void panelClose();
  Q_INVOKABLE void rotateSelected();
  Q_INVOKABLE void removeSelectedFromPlan();
  // The new table's "Add Table": added when the form is complete, else its errors show.
  Q_INVOKABLE void pressAddPendingTable();

  // Drags. The grab of a table dragged from the floor (the pointer's spot in its own pixels at the
  // cell size) or from the tray (the footprint's middle; none without a shape), as a map the drag
  // carries: tableId, hasGrab, grabX, grabY.
  Q_INVOKABLE QVariantMap floorDragOf(const QString& tableId, double x, double y, double cellSize) const;
  Q_INVOKABLE QVariantMap trayDragOf(const QString& tableId) const;
  // The drag over the floor box at a pointer in cells: over the room (its far edges included) the
  // outline follows it, elsewhere the drag has left. A drop lands where the drag last was over
  // the room, if it was.
  Q_INVOKABLE void dragMoved(const QVariantMap& drag, QPointF pointer);
  Q_INVOKABLE void dragDropped(const QVariantMap& drag);
  // One step of a drag's outline: where the dragged table would go at a pointer in cells.
  std::optional<DropPreview> previewDrop(const LayoutDrag& drag, QPointF pointer) const;

  // The page redrew: the panel's room choices and Delete Table's question follow.
  void pageChanged();

 Q_SIGNALS:
  void changed();
  void dropOutlineChanged();

 private:
  bool change(const std::function<DraftResult(const FloorPlanDraft&, const FloorPlan&)>& edit);
  bool refuse(const QString& message);
  std::optional<FloorPlan> tryLive();
  void setSelected(std::optional<std::string> id);
  void setPending(std::optional<PendingTable> pending);
  void resizeRoom(int columns, int rows);
  void panelShape(TableShape shape);
  void placeDropped(TableShape shape);
  void dropTable(const LayoutDrag& drag, QPointF pointer);
  void dragLeft();
  bool overFloor(QPointF pointer) const;
  std::optional<TableModel> selectedTable() const;
  std::vector<RoomChipRow> panelRoomsNow() const;
  // A name that clashes or is invalid for the table, while its typed name is for it.
  std::optional<std::string> typedNameProblem(const FloorPlan& live, const std::string& tableId) const;
  QCoro::Task<void> saveFloorPlan();
  bool cancelNeedsQuestion();
  static RiskQuestion discardQuestion();
  static QCoro::Task<bool> runDeleteCheck(QPointer<FloorLayoutEditorModel> self);
  QCoro::Task<bool> deleteTableCheck();
  RiskQuestion deleteTableQuestion() const;
  void deleteTableConfirmed(const std::string& tableId);
  bool deleteRoomCheck(const std::string& roomId);
  RiskQuestion deleteRoomQuestion(const std::string& roomId) const;
  bool deleteRoomConfirmed(const std::string& roomId);
  QCoro::Task<void> askAddRoom();
  QCoro::Task<void> askEditRoom(std::string roomId);

  TablesScreenModel& screen_;
  std::optional<FloorPlanDraft> draft_;
  std::optional<std::string> selectedId_;
  std::optional<PendingTable> pending_;
  std::optional<std::pair<std::string, std::string>> typedName_;
  std::optional<WaitingDrop> waiting_;
  bool saving_ = false;
  bool panelSubmitted_ = false;
  std::optional<DropPreview> outline_;
  std::optional<QPointF> dragPointer_;  // the last pointer of the drag over the room
  AppAction* cancelAction_ = nullptr;
  AppAction* deleteTableAction_ = nullptr;
  AppRiskConfirm* deleteRisk_ = nullptr;
  std::string deletingId_;
  std::unique_ptr<RowList<RoomChipRow>> panelRooms_;
  // The page's flag: set while the page lives; coroutines check it after every wait.
  std::shared_ptr<bool> alive_;
};

}  // namespace quorvel

#pragma once

// The decisions behind the Tables page: rooms as chips, the shown room and its floor, the overlap
// message, the tray, a tap opening the table's details, the pay link. Edit Layout is its own
// model, `FloorLayoutEditorModel`, which the page owns and hands to the screen; the page shows the
// editor's draft. Collaborators come through `TablesScreenHooks`, so tests run it without a window.

#include "core/providers/providers.h"
#include "features/tables/models/floor_plan.h"
#include "features/tables/models/floor_rooms.h"
#include "features/tables/models/table_model.h"
#include "shared/widgets/app_notify.h"
#include "features/table_service/presentation/floor_layout_editor_model.h"
#include "features/table_service/presentation/floor_table_list.h"
#include "features/table_service/presentation/table_service_texts.h"
#include "shared/widgets/row_list.h"
#include "shared/widgets/screen_model.h"
#include "shared/widgets/watched.h"
#include "features/auth/providers/member_providers.h"
#include "features/tables/providers/floor_providers.h"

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

// The hooks of the running app: the container's floor, the window's dialogs and toasts, the router.
class TablesScreenModel;
TablesScreenHooks tablesScreenHooksFor(ProviderContainer& container, QPointer<TablesScreenModel> screen);

class TablesScreenModel : public quorvel::ScreenModel {
  Q_OBJECT
  QML_ELEMENT
  Q_MOC_INCLUDE("shared/widgets/async_data_view.h")
  // The route's inputs: "tableId" and whether "action" is "pay".
  Q_PROPERTY(QString tableId READ linkTableId WRITE setLinkTableId NOTIFY linkChanged)
  Q_PROPERTY(bool autoStartPayment READ linkPay WRITE setLinkPay NOTIFY linkChanged)
  Q_PROPERTY(quorvel::AsyncFact* floorFact READ floorFact CONSTANT)
  Q_PROPERTY(QString errorTitle READ errorTitle CONSTANT)
  // Told by group, each only when one of its values changed: the width's, the mode's, the room's.
  Q_PROPERTY(bool hasTray READ hasTray NOTIFY roomChanged)
  Q_PROPERTY(bool editing READ editing NOTIFY modeChanged)
  Q_PROPERTY(bool narrow READ narrow NOTIFY widthChanged)
  Q_PROPERTY(bool actionsBelowChips READ actionsBelowChips NOTIFY widthChanged)
  Q_PROPERTY(bool floorHidden READ floorHidden NOTIFY roomChanged)
  Q_PROPERTY(bool showsNoRoomsCard READ showsNoRoomsCard NOTIFY roomChanged)
  Q_PROPERTY(QString hint READ hint NOTIFY modeChanged)
  Q_PROPERTY(QString overlapMessage READ overlapMessage NOTIFY roomChanged)
  Q_PROPERTY(QStringList chipLabels READ chipLabels NOTIFY roomChanged)
  Q_PROPERTY(QString shownRoomId READ shownRoomId NOTIFY roomChanged)
  Q_PROPERTY(quorvel::RowListModel* chips READ chips CONSTANT)
  Q_PROPERTY(bool hasRoom READ hasRoom NOTIFY roomChanged)
  Q_PROPERTY(int roomColumns READ roomColumns NOTIFY roomChanged)
  Q_PROPERTY(int roomRows READ roomRows NOTIFY roomChanged)
  Q_PROPERTY(quorvel::FloorTableList* floorTables READ floorTables CONSTANT)
  Q_PROPERTY(quorvel::FloorTableList* trayTableList READ trayTableList CONSTANT)
  Q_PROPERTY(quorvel::TableServiceTexts* texts READ texts CONSTANT)
  Q_PROPERTY(quorvel::FloorLayoutEditorModel* editor READ editor CONSTANT)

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
  bool editing() const { return editor_->editing(); }
  bool narrow() const { return narrow_; }
  bool actionsBelowChips() const { return width_ < 900; }
  bool floorHidden() const { return narrow_ && editor_->hasPanel(); }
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
  RowList<RoomChipRow>* chips() const { return chips_.get(); }
  bool hasTray() const { return tray_->count() > 0; }
  bool hasRoom() const;
  int roomColumns() const;
  int roomRows() const;
  FloorTableList* floorTables() const { return floorTables_; }
  FloorTableList* trayTableList() const { return tray_; }
  TableServiceTexts* texts() const { return texts_; }
  FloorLayoutEditorModel* editor() const { return editor_; }

  // What the editor works with: the live plan as last read, the hooks, the page's toasts.
  const std::optional<FloorPlan>& live() const { return live_; }
  const TablesScreenHooks& hooks() const { return hooks_; }
  void toast(NotifyKind::Value kind, const QString& text);
  // The shown room's outcome for a table put down at a cell; the room's obstacles are gathered once
  // per change of the shown plan.
  std::optional<DropTrial::Outcome> tryDrop(const std::string& tableId, int column, int row) const;
  // Shows a room (none: the first) and redraws.
  void showRoom(std::optional<std::string> roomId);
  // Redraws from the live plan, the editor's draft and the shown room.
  void refresh();
  std::shared_ptr<bool> aliveFlag() const { return alive_; }

  // The room view's cell size in a width x height space; the pan-and-zoom step of a pinch.
  // Given the room's size too, so that a view's binding follows a room that grows, shrinks or
  // first appears (a new room drew no floor until something else resized the view).
  Q_INVOKABLE double cellSizeFor(double width, double height, int columns, int rows, bool withTray) const;
  Q_INVOKABLE QMatrix4x4 zoomed(const QMatrix4x4& transform, double factor, QPointF centre) const;
  // The pan of a drag on the floor, kept within the zoomed room.
  Q_INVOKABLE QMatrix4x4 panned(const QMatrix4x4& transform, QPointF delta, QSizeF viewport) const;
  // A point of the zoomed viewport in the floor box's cells.
  Q_INVOKABLE QPointF cellsAt(const QMatrix4x4& transform, QPointF inViewport, QPointF boxOrigin, double cellSize) const;
  Q_INVOKABLE double zoomOfTransform(const QMatrix4x4& transform) const;
  // Whether a press on the floor pans: anywhere outside Edit Layout, and on empty floor in it (a
  // press on a table there is the table's drag).
  Q_INVOKABLE bool pressPans(bool onTable) const { return !(editing() && onTable); }

  // Layout: the floor area's width at its last layout.
  Q_INVOKABLE void setFloorWidth(double width);

  void selectRoom(const QString& roomId);
  // A table tapped: its details, or in Edit Layout its panel.
  Q_INVOKABLE void tapTable(const QString& tableId);
  QCoro::Task<void> showTableDetails(std::string tableId, bool autoStartPayment = false);

  // The page's buttons and chips: Edit Layout, a room's chip (the shown one in Edit Layout opens
  // Edit Room), Add Room on the no-rooms card.
  Q_INVOKABLE void openEditLayout();
  Q_INVOKABLE void pressChip(const QString& roomId);
  Q_INVOKABLE void pressAddRoomOnCard();

 Q_SIGNALS:
  void widthChanged();
  void modeChanged();
  void roomChanged();
  void linkChanged();

 protected:
  void componentComplete() override;

 private:
  void readFloor();
  // Tells each group whose values differ from those last told.
  void announce();
  // A change reads the floor again; a container's first states are read together by `started_`.
  void floorChanged(const void* previous) {
    if (previous) readFloor();
  }
  void start(ProviderContainer& container);
  struct ShownPlan;
  struct Shown;
  const Shown& shown() const;
  // After a change of the selected room only: the plan and its rooms are kept.
  void refreshRoom();
  std::vector<RoomChipRow> chipsNow() const;

  TablesScreenHooks hooks_;
  std::optional<FloorPlan> live_;
  std::optional<std::string> linkTableId_;
  bool linkPay_ = false;
  bool deepLinkHandled_ = false;
  std::optional<std::string> selectedRoomId_;
  bool narrow_ = false;
  double width_ = 1280;
  FloorTableList* floorTables_;
  FloorTableList* tray_;
  bool hooksGiven_ = false;
  TableServiceTexts* texts_ = new TableServiceTexts(this);
  bool mayEdit_ = false;
  std::unique_ptr<AsyncFact> fact_;
  mutable std::shared_ptr<const ShownPlan> shownPlan_;
  mutable std::shared_ptr<const Shown> shown_;
  std::unique_ptr<RowList<RoomChipRow>> chips_;
  QVariantList widthTold_, modeTold_, roomTold_;
  // Set while the screen lives; coroutines check it after every wait.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  FloorLayoutEditorModel* editor_;
  WatchedOf<decltype(floorTablesProvider)> tablesIn_{*this, floorTablesProvider, [this](const void* p) { floorChanged(p); }};
  WatchedOf<decltype(tableRoomsProvider)> roomsIn_{*this, tableRoomsProvider, [this](const void* p) { floorChanged(p); }};
  WatchedOf<decltype(currentMemberProvider)> memberIn_{*this, currentMemberProvider, [this](const void* p) { floorChanged(p); }};
  ContainerBound started_{*this, [this](ProviderContainer& container) { start(container); }};
};

}  // namespace quorvel

#pragma once

// The decisions behind TableDetailsDialog.qml: what the dialog shows of one table (header, bill
// so far, the visit's orders, the error line), the actions offered, and the jobs they run one at
// a time: a status change (through the close choice when orders are unpaid), Take Payment (or
// closing a table with nothing to charge) and the automatic payment start. The questions it asks
// go through `TableDetailsAsks`, so tests answer them without a window.

#include "core/data/business/business_settings_provider.h"
#include "core/providers/async_value.h"
#include "features/orders/providers/order_providers.h"
#include "features/auth/models/member_model.h"
#include "core/sales_domain/order_model.h"
#include "features/tables/models/room_model.h"
#include "features/tables/models/table_details.h"
#include "features/tables/models/table_model.h"
#include "core/sales_domain/table_session_model.h"
#include "features/tables/models/table_status.h"
#include "features/table_service/presentation/payment_ready.h"
#include "features/table_service/presentation/table_service_texts.h"
#include "features/table_service/providers/pay_table.h"
#include "features/tables/providers/floor_providers.h"
#include "features/tables/providers/table_member_provider.h"
#include "features/tables/providers/table_session_provider.h"
#include "features/tables/services/session_payment_form.h"
#include "shared/widgets/app_action.h"
#include "shared/widgets/app_notify.h"
#include "shared/widgets/async_data_view.h"
#include "shared/widgets/screen_model.h"
#include "shared/widgets/watched.h"

#include <QAbstractListModel>
#include <QColor>
#include <QPointer>
#include <QQmlListProperty>
#include <QQuickItem>
#include <QString>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

// The payment dialog's inputs.
struct PaymentAsk {
  QString tableName;
  int orderCount = 0;
  double subtotal = 0;
  double discountLimit = 0;
};

enum class CloseChoice { none, takePayment, voidedAll };

// The close-choice dialog's inputs; `voidAll` is empty when the member may not work.
struct CloseChoiceAsk {
  std::vector<OrderModel> unpaid;
  std::optional<QString> currencySymbol;
  std::function<QCoro::Task<bool>(QString reason, AppNotifier notifier)> voidAll;
  bool mayTakePayment = false;
};

struct TableDetailsAsks {
  std::function<QCoro::Task<std::optional<SessionPaymentResult>>(QPointer<QQuickItem>, PaymentAsk)> payment;
  std::function<QCoro::Task<CloseChoice>(QPointer<QQuickItem>, CloseChoiceAsk)> closeChoice;
  // The "Nothing to charge" question (title, message); true when confirmed.
  std::function<QCoro::Task<bool>(QPointer<QQuickItem>, RiskQuestion)> confirm;
  // Toasts; by default on the window's toast layer.
  std::function<void(NotifyKind::Value, QString)> toast;
  // The change to give after a paid bill (symbol, table name, cash received, total in pence);
  // by default the payments page's notice over the window's root.
  std::function<void(QString, QString, std::optional<std::int64_t>, std::int64_t)> changeToGive;
};

// The asks of a real window: the session payment, close-choice and confirmation dialogs.
TableDetailsAsks windowAsks();

// The visit's orders as the dialog lists them.
struct TableOrderRow {
  QString header;     // "Submitted at 3:05 PM" / "Voided · 3:05 PM"
  double total = 0;
  QString lines;      // "2x Soup, 1x Tea"
  QString note;       // "Note: ..." or empty
  bool voided = false;
  bool canVoid = false;  // submitted orders only
  QString voidTitle;
  QString voidMessage;
  QString voidConfirm;
  bool operator==(const TableOrderRow&) const = default;
};
std::vector<TableOrderRow> tableOrderRows(const std::vector<OrderModel>& orders,
                                          const std::optional<QString>& currencySymbol);

class TableOrderListModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Given by the table details.")

 public:
  enum Role {
    HeaderRole = Qt::UserRole + 1,
    TotalRole,
    LinesRole,
    NoteRole,
    VoidedRole,
    CanVoidRole,
    VoidTitleRole,
    VoidMessageRole,
    VoidConfirmRole
  };
  explicit TableOrderListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

  void replace(std::vector<TableOrderRow> rows);
  const std::vector<TableOrderRow>& rows() const { return rows_; }
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 private:
  std::vector<TableOrderRow> rows_;
};

class TableDetailsModel : public quorvel::ScreenModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString tableId READ tableId WRITE setTableId NOTIFY inputsChanged)
  Q_PROPERTY(bool autoStartPayment READ autoStartPayment WRITE setAutoStartPayment NOTIFY inputsChanged)
  // The table, its visit and rooms (told only when what they show changed); the member; the
  // running job; its error.
  Q_PROPERTY(int view READ view NOTIFY tableChanged)
  Q_PROPERTY(quorvel::AsyncFact* tableFact READ tableFact CONSTANT)
  Q_PROPERTY(quorvel::AsyncFact* ordersFact READ ordersFact CONSTANT)
  Q_PROPERTY(quorvel::AsyncFact* billFact READ billFact CONSTANT)
  Q_PROPERTY(quorvel::TableOrderListModel* orders READ orders CONSTANT)
  Q_PROPERTY(QString title READ title NOTIFY tableChanged)
  Q_PROPERTY(QString subtitle READ subtitle NOTIFY tableChanged)
  Q_PROPERTY(QString statusLabel READ statusLabel NOTIFY tableChanged)
  Q_PROPERTY(QColor statusColor READ statusColor NOTIFY tableChanged)
  Q_PROPERTY(QString memberNote READ memberNote NOTIFY memberChanged)
  Q_PROPERTY(QString errorLine READ errorLine NOTIFY errorChanged)
  Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
  Q_PROPERTY(bool hasVisit READ hasVisit NOTIFY tableChanged)
  Q_PROPERTY(QString voidHint READ voidHint CONSTANT)
  Q_PROPERTY(QQmlListProperty<quorvel::AppAction> actions READ actionList NOTIFY actionsChanged)
  Q_PROPERTY(quorvel::TableServiceTexts* texts READ texts CONSTANT)

 public:
  enum View { Loading, Failed, Shown, Gone };
  Q_ENUM(View)
  // How the dialog closed: dismissed, or to take an order for the table.
  enum Answer { Dismissed = 0, TakeOrder = 1 };
  Q_ENUM(Answer)
  enum class Job { none, payment, status };

  explicit TableDetailsModel(QObject* parent = nullptr);
  ~TableDetailsModel() override;

  // Tests give the asks; a window's are its dialogs.
  void useAsks(TableDetailsAsks asks) { asks_ = std::move(asks); }

  QString tableId() const { return QString::fromStdString(tableId_); }
  void setTableId(const QString& id);
  bool autoStartPayment() const { return autoStart_; }
  void setAutoStartPayment(bool value);

  int view() const;
  AsyncFact* tableFact() { return &tableFact_; }
  AsyncFact* ordersFact() { return &ordersFact_; }
  AsyncFact* billFact() { return &billFact_; }
  TableOrderListModel* orders() { return &orders_; }
  QString title() const;
  QString subtitle() const;
  QString statusLabel() const;
  QColor statusColor() const;
  QString memberNote() const;
  static QString voidHint();
  QString errorLine() const { return errorLine_.value_or(QString()); }
  bool busy() const { return job_ != Job::none; }
  Job job() const { return job_; }
  bool hasVisit() const;
  bool open() const { return open_; }
  QList<QObject*> actionObjects() const;
  // The offered actions, typed so the dialog frame's action list takes them as they are.
  QQmlListProperty<AppAction> actionList();
  TableServiceTexts* texts() const { return texts_; }
  // The offered action of that kind, or null while it is not offered.
  AppAction* action(TableActionKind kind) const;

  // What the action of that kind runs when pressed.
  void press(TableActionKind kind);
  // Retry of the notice: reads the floor again; of the orders: reads the visit's orders again.
  Q_INVOKABLE void retryFloor();
  Q_INVOKABLE void retryOrders();
  // The order card's Void, after its question and reason.
  Q_INVOKABLE void voidOrderAt(int row, const QString& reason);
  // The dialog has closed, however it closed.
  Q_INVOKABLE void dialogClosed();

 Q_SIGNALS:
  void inputsChanged();
  void tableChanged();
  void memberChanged();
  void busyChanged();
  void errorChanged();
  void actionsChanged();
  // Close the dialog with this answer (an Answer).
  void closeRequested(int answer);

 private:
  // Points the table's own inputs at the table given, and the payment's readiness while it is
  // still to start itself.
  void pickInputs();
  void followVisit();
  std::optional<std::string> visitId() const;
  // The visit's orders, and those on its bill: none while there is no visit (or none known yet).
  const AsyncValue<std::vector<OrderModel>>& visitOrders() const;
  const AsyncValue<std::vector<OrderModel>>& billable() const;
  void refresh();
  void rebuildActions();
  void setJob(Job job);
  void setError(std::optional<QString> text);
  void closeWith(Answer answer);
  void toast(NotifyKind::Value kind, const QString& text);
  bool memberMayWork() const;
  std::optional<bool> hasBillableOrders() const;
  std::optional<std::vector<OrderModel>> billableNow();
  std::optional<QString> knownSymbol() const;
  QPointer<QQuickItem> askContext();

  static QCoro::Task<void> changeStatus(QPointer<TableDetailsModel> self, TableStatus status);
  static QCoro::Task<void> takePayment(QPointer<TableDetailsModel> self);
  // "Make Available...": the status change, then false so the kit's risky flow asks nothing.
  static QCoro::Task<bool> freeThenStop(QPointer<TableDetailsModel> self);
  static QCoro::Task<void> takeThePayment(QPointer<TableDetailsModel> self, std::vector<OrderModel> billable);
  static QCoro::Task<void> closeNothingToCharge(QPointer<TableDetailsModel> self, TableModel table,
                                                TableSessionModel visit);
  static QCoro::Task<bool> voidAll(QPointer<TableDetailsModel> self, TableStatus status,
                                   std::vector<OrderModel> orders, QString reason, AppNotifier notifier);
  void autoStart();

  TableDetailsAsks asks_ = windowAsks();
  std::string tableId_;
  bool autoStart_ = false;
  bool autoStarted_ = false;
  bool open_ = true;

  Job job_ = Job::none;
  std::optional<QString> errorLine_;
  QVariantList tableTold_;
  QString memberNoteTold_;
  AsyncFact tableFact_;
  AsyncFact ordersFact_;
  AsyncFact billFact_;
  TableOrderListModel orders_;
  std::vector<OrderModel> shownOrders_;
  TableServiceTexts* texts_ = new TableServiceTexts(this);
  std::map<TableActionKind, QPointer<AppAction>> actionsByKind_;
  std::vector<std::pair<TableActionKind, QPointer<AppAction>>> shownActions_;

  // The inputs, each refreshing what is shown; the visit's orders follow the visit.
  WatchedKeyed<decltype(tableByIdProvider(std::string()))> tableIn_{*this, [this] { refresh(); }};
  WatchedOf<decltype(tableRoomsProvider)> roomsIn_{*this, tableRoomsProvider, [this] { refresh(); }};
  WatchedOf<decltype(knownBusinessSettingsProvider)> settingsIn_{*this, knownBusinessSettingsProvider,
                                                               [this] { refresh(); }};
  WatchedOf<decltype(tableMemberProvider)> memberIn_{*this, tableMemberProvider, [this] { refresh(); }};
  WatchedKeyed<decltype(activeSessionForTableProvider(std::string()))> visitIn_{*this, [this] {
    followVisit();
    refresh();
  }};
  WatchedKeyed<decltype(ordersBySessionProvider(std::string()))> visitOrdersIn_{*this, [this] { refresh(); }};
  WatchedKeyed<decltype(billableOrdersBySessionProvider(std::string()))> billableIn_{*this, [this] { refresh(); }};
  WatchedKeyed<decltype(paymentReadyProvider(std::string()))> readyIn_{*this, [this] {
    if (!readyIn_.value() || autoStarted_) return;
    autoStarted_ = true;
    // After the current frame, and only while the dialog is still open.
    QPointer<TableDetailsModel> self(this);
    QTimer::singleShot(0, this, [self] {
      if (self) self->autoStart();
    });
  }};
};

}  // namespace quorvel

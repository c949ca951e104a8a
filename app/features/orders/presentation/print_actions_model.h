#pragma once

// One ticket's print actions wherever it is shown (PrintActionButtons.qml, the print queue's
// CancelAllPendingButton.qml, the History order details): its live print view, rebuilt 1 ms after its claim lapses; the
// questions a risky or older-day print asks first; and the chosen action run through the order
// flow, with its toast. A second press while one runs does nothing; a ticket that changed since it
// was shown is not acted on.

#include "core/providers/process_state.h"
#include "core/providers/provider_container.h"
#include "core/sales_domain/order_model.h"
#include "features/printing/services/print_actions.h"
#include "shared/widgets/row_list.h"
#include "shared/widgets/screen_model.h"
#include "shared/widgets/watched.h"
#include "features/printing/providers/print_stale_timeout_provider.h"

#include <QColor>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

namespace quorvel {

class ClockTimer;

// A print action's button (roles name, label, iconName, risky), keyed by the action's name.
struct PrintActionButton {
  QString name;
  QString label;
  QString icon;
  bool risky = false;
  bool operator==(const PrintActionButton&) const = default;
};
std::unique_ptr<RowList<PrintActionButton>> printActionButtonList(QObject* parent);

class PrintActionsModel : public quorvel::ScreenModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QVariant order READ order WRITE setOrder NOTIFY orderChanged)
  // The day named in the older-day question ("2025-03-01"); empty asks nothing.
  Q_PROPERTY(QString olderDayLabel READ olderDayLabel WRITE setOlderDayLabel NOTIFY orderChanged)
  Q_PROPERTY(QString label READ label NOTIFY printViewChanged)
  Q_PROPERTY(QColor color READ color NOTIFY printViewChanged)
  Q_PROPERTY(bool stuck READ stuck NOTIFY printViewChanged)
  Q_PROPERTY(quorvel::RowListModel* actions READ actions CONSTANT)
  Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
  Q_PROPERTY(QString cancelAllLabel READ cancelAllLabel CONSTANT)
  // "Cancel All Pending" as the one button of its row.
  Q_PROPERTY(quorvel::RowListModel* cancelAllActions READ cancelAllActions CONSTANT)

 public:
  explicit PrintActionsModel(QObject* parent = nullptr);
  ~PrintActionsModel() override;


  QVariant order() const { return order_ ? QVariant::fromValue(*order_) : QVariant(); }
  void setOrder(const QVariant& order);
  void setTicket(const OrderModel& order);
  QString olderDayLabel() const { return olderDayLabel_; }
  void setOlderDayLabel(const QString& label);
  QString label() const { return view_.label; }
  QColor color() const { return view_.color; }
  bool stuck() const { return view_.stuck; }
  // What fits the ticket now.
  RowList<PrintActionButton>* actions() const { return actions_.get(); }
  const TicketPrintView& printView() const { return view_; }
  bool busy() const { return busy_; }
  static QString cancelAllLabel() { return QStringLiteral("Cancel All Pending"); }
  RowList<PrintActionButton>* cancelAllActions() const { return cancelAll_.get(); }

  // A press of one of the actions (by name); a risky or older-day print asks first
  // (questionAsked), and `confirm` runs it.
  Q_INVOKABLE void press(const QString& action);
  Q_INVOKABLE void confirm(const QString& action);
  // "Cancel All Pending": asks first, then confirm("cancelAll").
  Q_INVOKABLE void pressCancelAll();

 Q_SIGNALS:
  void orderChanged();
  void printViewChanged();
  void busyChanged();
  void questionAsked(const QString& action, const QString& title, const QString& message,
                     const QString& confirmLabel, const QString& icon, bool risky);
  // After an action succeeded.
  void done();

 private:
  void rebuild();
  bool stillFits(PrintAction action) const;
  void setBusy(bool busy);
  static QCoro::Task<void> run(QPointer<PrintActionsModel> self, OrderModel order, PrintAction action);
  static QCoro::Task<void> runCancelAll(QPointer<PrintActionsModel> self);

  std::optional<OrderModel> order_;
  QString olderDayLabel_;
  // Whose tickets in flight count; the container's once followed (unread while the time-out is unknown).
  std::shared_ptr<ProcessState> process_ = std::make_shared<ProcessState>();
  ContainerBound processOf_{*this, [this](ProviderContainer& container) { process_ = container.read(processStateProvider); }};
  WatchedOf<decltype(printStaleTimeoutProvider)> staleTimeout_{*this, printStaleTimeoutProvider, [this] { rebuild(); }};
  TicketPrintView view_;
  bool busy_ = false;
  std::unique_ptr<ClockTimer> lapseTimer_;
  std::vector<QCoro::Task<void>> running_;
  std::unique_ptr<RowList<PrintActionButton>> actions_;
  std::unique_ptr<RowList<PrintActionButton>> cancelAll_;
};

}  // namespace quorvel

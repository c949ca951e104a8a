#pragma once

// The decisions behind HistoryOrderDetailsDialog.qml: one order of a shown day, followed live in
// the day's list. While it loads or its list failed the dialog is a notice with the data view;
// once the list no longer holds it, a notice that says so (reported once per dialog).

#include "core/data/business/business_settings.h"
#include "core/providers/async_value.h"
#include "core/providers/provider_container.h"
#include "core/sales_domain/order_model.h"
#include "shared/widgets/async_data_view.h"
#include "shared/widgets/payment_controls.h"
#include "shared/widgets/row_list.h"
#include "shared/widgets/screen_model.h"
#include "shared/widgets/watched.h"
#include "core/data/business/business_settings_provider.h"
#include "features/orders/providers/order_providers.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

// One line of an order's details, kept by the line's id.
struct HistoryDetailsLine {
  QString id;
  QString quantity;
  QString name;
  QStringList options;
  QString note;
  QString price;
  bool operator==(const HistoryDetailsLine&) const = default;
};

// The words of one order's details.
struct HistoryOrderDetails {
  QString title;    // the table, else "Takeout"
  QString message;  // "#<short id>  ·  <date and time>"
  QString voidSummary;
  bool showCustomer = false;
  std::vector<std::pair<QString, QString>> customerRows;  // icon, text
  QString takeoutLabel;                                   // "Pickup", "Delivery" or empty
  QString itemsLabel;                                     // "Items  (3)"
  std::vector<HistoryDetailsLine> lines;
  std::vector<BillBreakdownLine> breakdown;
  QString note;
};
// Throws ArgumentError for an amount beyond money's range.
HistoryOrderDetails historyOrderDetails(const OrderModel& order, const QString& currencySymbol);

class HistoryOrderDetailsModel : public quorvel::ScreenModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString orderId READ orderId WRITE setOrderId NOTIFY keyChanged)
  Q_PROPERTY(QString dayId READ dayId WRITE setDayId NOTIFY keyChanged)
  // The title the row gave, shown until the order is known.
  Q_PROPERTY(QString givenTitle READ givenTitle WRITE setGivenTitle NOTIFY changed)
  // Known and present: the details; known and absent: the notice; else the data view.
  Q_PROPERTY(int view READ view NOTIFY changed)
  Q_PROPERTY(quorvel::AsyncFact* fact READ fact CONSTANT)
  Q_PROPERTY(QString failedTitle READ failedTitle CONSTANT)
  Q_PROPERTY(QString goneText READ goneText CONSTANT)
  Q_PROPERTY(QVariant order READ order NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString message READ message NOTIFY changed)
  Q_PROPERTY(QString voidSummary READ voidSummary NOTIFY changed)
  Q_PROPERTY(bool showCustomer READ showCustomer NOTIFY changed)
  Q_PROPERTY(QString customerLabel READ customerLabel CONSTANT)
  // Roles icon and text, one row per icon.
  Q_PROPERTY(quorvel::RowListModel* customerRows READ customerRows CONSTANT)
  Q_PROPERTY(QString takeoutLabel READ takeoutLabel NOTIFY changed)
  Q_PROPERTY(QString itemsLabel READ itemsLabel NOTIFY changed)
  // Roles: lineId, quantity, name, options, note, price.
  Q_PROPERTY(quorvel::RowListModel* lines READ lines CONSTANT)
  Q_PROPERTY(quorvel::RowListModel* breakdown READ breakdown CONSTANT)
  Q_PROPERTY(QString noteLabel READ noteLabel CONSTANT)
  Q_PROPERTY(QString note READ note NOTIFY changed)
  Q_PROPERTY(QString closeLabel READ closeLabel CONSTANT)

 public:
  enum View { LoadingView, GoneView, DetailsView };
  Q_ENUM(View)

  explicit HistoryOrderDetailsModel(QObject* parent = nullptr);
  ~HistoryOrderDetailsModel() override;

  QString orderId() const { return orderId_; }
  void setOrderId(const QString& id);
  QString dayId() const { return dayId_; }
  void setDayId(const QString& id);
  QString givenTitle() const { return givenTitle_; }
  void setGivenTitle(const QString& title);
  int view() const { return view_; }
  AsyncFact* fact() { return &fact_; }
  static QString failedTitle();
  static QString goneText();
  QVariant order() const { return order_ ? QVariant::fromValue(*order_) : QVariant(); }
  QString title() const { return view_ == DetailsView ? details_.title : givenTitle_; }
  QString message() const { return details_.message; }
  QString voidSummary() const { return details_.voidSummary; }
  bool showCustomer() const { return details_.showCustomer; }
  static QString customerLabel() { return QStringLiteral("Customer"); }
  using CustomerRow = std::pair<QString, QString>;  // icon, text
  RowList<CustomerRow>* customerRows() const { return customerRows_.get(); }
  QString takeoutLabel() const { return details_.takeoutLabel; }
  QString itemsLabel() const { return details_.itemsLabel; }
  RowList<HistoryDetailsLine>* lines() const { return lines_.get(); }
  BillBreakdownList* breakdown() const { return breakdown_.get(); }
  static QString noteLabel() { return QStringLiteral("Note"); }
  QString note() const { return details_.note; }
  static QString closeLabel() { return QStringLiteral("Close"); }

  // Reads the day's orders again.
  Q_INVOKABLE void retry();

 Q_SIGNALS:
  void keyChanged();
  void changed();

 private:
  void resubscribe();
  void rebuild();

  QString orderId_;
  QString dayId_;
  QString givenTitle_;
  int view_ = LoadingView;
  AsyncFact fact_;
  std::optional<OrderModel> order_;
  HistoryOrderDetails details_;
  std::unique_ptr<RowList<CustomerRow>> customerRows_;
  std::unique_ptr<RowList<HistoryDetailsLine>> lines_;
  std::unique_ptr<BillBreakdownList> breakdown_;
  bool goneReported_ = false;
  WatchedOf<decltype(knownBusinessSettingsProvider)> settings_{*this, knownBusinessSettingsProvider, [this] { rebuild(); }};
  // The order shown, while both keys are given; loading while no container gives it.
  WatchedKeyed<decltype(historyOrderProvider({}))> found_{*this, [this] { rebuild(); }};
  ContainerBound left_{*this, {}, [this] { rebuild(); }};
};

}  // namespace quorvel

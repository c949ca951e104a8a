/*
 * Feeds a QML page through one model whose watched members bring in today, the calendar, the sales
 * repository, the settings and the shown day's orders and bills. Their callbacks store what
 * arrived in plain fields, recompute the day or start a waiting lookup. Results reach QML as
 * properties that share one changed signal, while the facts, figures, chips and rows are handed
 * out as constant object pointers. The row list borrows its orders and bills by pointer, so
 * whoever replaces the day's data must also renew the list.
 */
#pragma once

// The decisions behind OrderHistoryScreen.qml ("/history", and the read-only body of "Sales
// records"): one business day of the sales file at a time, its figures, filter chips and rows,
// stepping between days, the date picker's bounds, and the reprint of a paid bill. Rows are
// made when the list asks for them; the figures once per change of the day's data.

#include "core/data/business/business_settings.h"
#include "core/data/sales/sales_repository_providers.h"
#include "core/providers/async_value.h"
#include "core/providers/provider_container.h"
#include "core/sales_domain/order_model.h"
#include "core/sales_domain/session_bill_model.h"
#include "features/orders/presentation/order_history.h"
#include "features/shifts/models/business_calendar.h"
#include "shared/widgets/async_data_view.h"
#include "shared/widgets/row_list.h"
#include "shared/widgets/screen_model.h"
#include "shared/widgets/watched.h"
#include "core/data/business/business_scope.h"
#include "core/data/business/business_settings_provider.h"
#include "features/orders/providers/order_providers.h"
#include "features/printing/data/print_station_providers.h"
#include "features/printing/providers/receipt_layout_provider.h"
#include "features/shifts/providers/business_calendar_providers.h"
#include "features/shifts/providers/business_today_provider.h"

#include <QAbstractListModel>
#include <QDate>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quorvel {

// The shown list: one row per kept order, or per paid bill under the "Bills" filter.
class HistoryRowsModel : public QAbstractListModel {
  Q_OBJECT
  QML_ANONYMOUS

 public:
  // Numbering starts just past Qt::UserRole (256), clear of Qt's built-in roles, so KindRole is
  // 257 and BusyRole 268. The delegates bind to the names from roleNames, so a new role needs an
  // entry there as well as in data.
  enum Role {
    KindRole = Qt::UserRole + 1,  // "order" or "bill"
    RowIdRole,
    TypeRole,
    TypeColorRole,
    TitleRole,
    CustomerRole,
    SummaryRole,
    AmountRole,
    BadgeRole,
    BadgeColorRole,
    OrderRole,
    BusyRole,
  };

  explicit HistoryRowsModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  // The vector is taken over, but the orders it points at stay with the caller and must outlive
  // their use here.
  void showOrders(std::vector<const OrderModel*> orders, QString currencySymbol);
  // Borrows the caller's vector by address: it must stay alive and in place until another list is
  // shown or this one is cleared.
  void showBills(const std::vector<SessionBillModel>* bills, QString currencySymbol);
  void clear();
  void setBusy(const std::string& billId, bool busy);
  bool busy(const std::string& billId) const { return busy_.count(billId) > 0; }

 private:
  // Const and returning a reference, so the row has to live in the mutable cache below; the
  // reference is good until that cache is resized or reset.
  const HistoryOrderRow& orderRow(std::size_t row) const;
  const HistoryBillRow& billRow(std::size_t row) const;

  std::vector<const OrderModel*> orders_;
  const std::vector<SessionBillModel>* bills_ = nullptr;
  QString currencySymbol_;
  // One slot per row, where an empty optional stands for a row not built yet. Mutable because
  // data() is const and still has to fill slots.
  mutable std::vector<std::optional<HistoryOrderRow>> orderRows_;
  mutable std::vector<std::optional<HistoryBillRow>> billRows_;
  // Keyed by bill id and not by row number, so a mark stays with its bill when rows move or the
  // filter changes.
  std::set<std::string> busy_;
};

class OrderHistoryModel : public quorvel::ScreenModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool readOnly READ readOnly WRITE setReadOnly NOTIFY changed)
  Q_PROPERTY(bool hasShownDay READ hasShownDay NOTIFY changed)
  Q_PROPERTY(QString shownDay READ shownDayText NOTIFY changed)
  Q_PROPERTY(quorvel::AsyncFact* lookupFact READ lookupFact CONSTANT)
  Q_PROPERTY(QString noRecordsText READ noRecordsText CONSTANT)
  Q_PROPERTY(QString failedTitle READ failedTitle CONSTANT)
  Q_PROPERTY(QString dateLabel READ dateLabel NOTIFY changed)
  Q_PROPERTY(bool canGoNext READ canGoNext NOTIFY changed)
  Q_PROPERTY(QString olderDayLabel READ olderDayLabel NOTIFY changed)
  Q_PROPERTY(bool showPrintActions READ showPrintActions NOTIFY changed)
  Q_PROPERTY(quorvel::AsyncFact* listFact READ listFact CONSTANT)
  Q_PROPERTY(bool showSummary READ showSummary NOTIFY changed)
  // Roles value, label, success; no figures while the summary is hidden.
  Q_PROPERTY(quorvel::RowListModel* summary READ summary CONSTANT)
  // Roles: key, label (with its count), selected; no chips while the summary is hidden.
  Q_PROPERTY(quorvel::RowListModel* chips READ chips CONSTANT)
  Q_PROPERTY(QString filter READ filter NOTIFY changed)
  Q_PROPERTY(QString emptyNote READ emptyNote NOTIFY changed)
  Q_PROPERTY(bool billRows READ billRows NOTIFY changed)
  Q_PROPERTY(QAbstractItemModel* rows READ rows CONSTANT)
  // The date picker's bounds, "YYYY-MM-DD".
  Q_PROPERTY(QString pickerFirstDay READ pickerFirstDay CONSTANT)
  Q_PROPERTY(QString pickerLastDay READ pickerLastDay NOTIFY changed)
  Q_PROPERTY(QString pickerInitialDay READ pickerInitialDay NOTIFY changed)
  Q_PROPERTY(QString reprintTooltip READ reprintTooltip CONSTANT)

 public:
  explicit OrderHistoryModel(QObject* parent = nullptr);
  ~OrderHistoryModel() override;

  bool readOnly() const { return readOnly_; }
  void setReadOnly(bool readOnly);
  bool hasShownDay() const { return shownDay_.has_value(); }
  const std::optional<std::string>& shownDay() const { return shownDay_; }
  // Without a shown day this is an empty string; hasShownDay tells QML the two cases apart.
  QString shownDayText() const { return shownDay_ ? QString::fromStdString(*shownDay_) : QString(); }
  AsyncFact* lookupFact() { return &lookupFact_; }
  // fromLatin1 turns each byte into one character, so the constant has to stay within Latin-1;
  // UTF-8 text would come out garbled.
  static QString noRecordsText() { return QString::fromLatin1(kNoOrdersYetText); }
  static QString failedTitle() { return QString::fromLatin1(kOrdersFailedTitle); }
  QString dateLabel() const;
  // Compares two optionals: a shown day equal to today gives false, and a shown day while today_
  // is still empty gives true, because a filled optional differs from an empty one.
  bool canGoNext() const { return shownDay_ && shownDay_ != today_; }
  QString olderDayLabel() const;
  bool showPrintActions() const { return !readOnly_; }
  AsyncFact* listFact() { return &listFact_; }
  // hasData_ is tested first so that dayOrders() is not asked before a list has been read. A day
  // that loaded with no orders hides the summary too.
  bool showSummary() const { return hasData_ && !dayOrders().empty(); }
  RowList<HistorySummaryFigure>* summary() const { return summary_.get(); }
  RowList<HistoryChip>* chips() const { return chips_.get(); }
  QString filter() const { return filter_; }
  // Blank until data is in, so a day still loading is not described as empty.
  QString emptyNote() const { return hasData_ ? emptyNote_ : QString(); }
  bool billRows() const { return filter_ == history_filter::bills; }
  QAbstractItemModel* rows() { return &rows_; }
  static QDate pickerFirstDate() { return QDate(2020, 1, 1); }
  QDate pickerLastDate() const;
  QDate pickerInitialDate() const;
  static QString pickerFirstDay() { return pickerFirstDate().toString(Qt::ISODate); }
  QString pickerLastDay() const { return pickerLastDate().toString(Qt::ISODate); }
  QString pickerInitialDay() const { return pickerInitialDate().toString(Qt::ISODate); }
  static QString reprintTooltip() { return QStringLiteral("Reprint bill"); }

  Q_INVOKABLE void setFilter(const QString& filter);
  Q_INVOKABLE void previousDay();
  Q_INVOKABLE void nextDay();
  void pickDate(const QDate& date);
  // Text that is not an ISO date becomes an invalid QDate, which is passed on as it is, so
  // pickDate has to expect one.
  Q_INVOKABLE void pickDay(const QString& day) { pickDate(QDate::fromString(day, Qt::ISODate)); }
  Q_INVOKABLE void retryLookup();
  Q_INVOKABLE void retryList();
  // Asks first for an older day (reprintQuestionAsked); confirmReprint prints.
  Q_INVOKABLE void reprint(const QString& billId);
  Q_INVOKABLE void confirmReprint(const QString& billId);
  // The details dialog of a shown order (detailsRequested).
  Q_INVOKABLE void openDetails(const QString& orderId);

 Q_SIGNALS:
  // The notify signal of every property here that is not CONSTANT: one emission makes QML read all
  // of them again, so set the fields first and emit once afterwards.
  void changed();
  void reprintQuestionAsked(const QString& billId, const QString& title, const QString& message,
                            const QString& confirmLabel, const QString& cancelLabel, const QString& icon);
  void detailsRequested(const QString& orderId, const QString& dayId, const QString& title);

 private:
  void startAgain();
  void takeToday();
  void opened();
  void keepReprintFactsWarm();
  void startLookup();
  void launchLookup();
  void showDay(const std::string& day);
  void recompute();
  void step(bool forward);
  bool billShown(const std::string& billId) const;
  // The coroutines are static and take a QPointer because the screen can be destroyed while one is
  // suspended; self then turns null and must be checked after each co_await. The other arguments
  // go by value, since a reference could dangle after the first suspension.
  static QCoro::Task<void> runLookup(QPointer<OrderHistoryModel> self, int number,
                                     AsyncValue<SalesRepositoryRef> repository);
  static QCoro::Task<void> runStep(QPointer<OrderHistoryModel> self, int number, bool forward, std::string shown,
                                   std::optional<std::string> today, std::optional<BusinessCalendar> calendar,
                                   AsyncValue<SalesRepositoryRef> repository);
  static QCoro::Task<void> runReprint(QPointer<OrderHistoryModel> self, SessionBillModel bill);
  // printed is shared, so the caller can still read the outcome after this coroutine's own frame
  // is gone.
  static QCoro::Task<void> reprintWork(QPointer<OrderHistoryModel> self, SessionBillModel bill,
                                       std::shared_ptr<bool> printed);

  bool readOnly_ = false;
  std::optional<std::string> today_;
  std::optional<BusinessCalendar> calendar_;
  // Starts as loading, so a lookup asked for before the repository arrives can be told apart from
  // one that failed.
  AsyncValue<SalesRepositoryRef> repository_ = AsyncValue<SalesRepositoryRef>::loading();
  std::optional<std::string> shownDay_;
  QString filter_ = history_filter::all;
  int lookupCounter_ = 0;
  // While set, the repositoryIn_ callback below launches the lookup as soon as the repository is
  // no longer loading.
  bool lookupWaiting_ = false;
  AsyncFact lookupFact_;
  int stepCounter_ = 0;
  AsyncFact listFact_;
  bool hasData_ = false;
  // The day's list as last read (inside dayOrdersIn_): the rows point into it, nothing copies it.
  const std::vector<OrderModel>* dayOrders_ = nullptr;
  const std::vector<OrderModel>& dayOrders() const;
  std::vector<SessionBillModel> paidBills_;
  QString currencySymbol_;
  QString revenueText_;
  int paidOrders_ = 0;
  // Handed to QML through a CONSTANT property, so bindings keep the first pointer they read.
  // Change the contents of this list and of summary_, not the objects.
  std::unique_ptr<RowList<HistoryChip>> chips_;
  std::unique_ptr<RowList<HistorySummaryFigure>> summary_;
  QString emptyNote_;
  HistoryRowsModel rows_;
  std::vector<QCoro::Task<void>> running_;
  // Another container is another till: the screen starts again as on opening.
  ContainerBound startsAgain_{*this, [this](ProviderContainer&) { startAgain(); }, [this] { startAgain(); }};
  // The watches stand after the fields their callbacks write. Members are built in declaration
  // order and destroyed in reverse, so the fields exist before a callback can run and outlast the
  // watches.
  WatchedOf<decltype(businessTodayProvider)> todayIn_{*this, businessTodayProvider, [this] { takeToday(); }};
  WatchedOf<decltype(businessCalendarProvider)> calendarIn_{*this, businessCalendarProvider, [this] {
    calendar_ = calendarIn_.value();
    recompute();
  }};
  WatchedOf<decltype(salesRepositoryProvider)> repositoryIn_{*this, salesRepositoryProvider, [this] {
    // Stored first, because the test on the next line reads the field. A failed repository also
    // passes that test, so a waiting lookup runs and can report the failure instead of waiting on.
    repository_ = repositoryIn_.value();
    if (lookupWaiting_ && factState(repository_) != FactState::loading) launchLookup();
  }};
  WatchedOf<decltype(knownBusinessSettingsProvider)> settings_{*this, knownBusinessSettingsProvider, [this] { recompute(); }};
  // Once the inputs are in: the day to show, or the lookup of the latest day with sales.
  // The shown day's orders and bills.
  WatchedKeyed<decltype(historyOrdersProvider(std::string()))> dayOrdersIn_{*this, [this] {
    // The pointer leads into the value that has just changed, so it is dropped before recompute
    // could read through it.
    dayOrders_ = nullptr;
    recompute();
  }};
  WatchedKeyed<decltype(historyBillsProvider(std::string()))> dayBillsIn_{*this, [this] { recompute(); }};
  // What a reprint reads at once, kept loaded while one can happen.
  WatchedKeyed<NotifierProvider<PrintStationSettingsController>> warmStations_{*this};
  // No callback here or on its two neighbours: a change in these values does not recompute the
  // day.
  WatchedKeyed<StreamProvider<ReceiptLayoutSettings>> warmLayout_{*this};
  WatchedKeyed<StreamProvider<std::string>> warmName_{*this};
  // Declared last, so that startsAgain_ and all the watches are already constructed when opened()
  // can first be called.
  ContainerBound opened_{*this, [this](ProviderContainer&) { opened(); }, [this] { keepReprintFactsWarm(); }};
};

}  // namespace quorvel

/*
 * Shows one past order, found by order id and day id, as ready-made texts and rows. Setting either
 * id subscribes again, and rebuild() folds the state of the order and of the business settings
 * into one view: loading or failed, gone, or details. The formatting itself is a plain function of
 * the order and the currency symbol, so the model only decides when to call it and what to clear
 * when it can't. The row lists are filled from the same details in each rebuild, before changed()
 * is emitted.
 */
#include "features/orders/presentation/history_order_details_model.h"

#include "core/data/business/business_settings_provider.h"
#include "core/reporting/error_reporter.h"
#include "core/errors/exceptions.h"
#include "core/format/clock_format.h"
#include "core/format/money_format.h"
#include "core/providers/known.h"
#include "core/format/text_trim.h"
#include "features/orders/presentation/order_history.h"
#include "features/orders/providers/order_providers.h"
#include "shared/widgets/payment_controls.h"
#include "core/sales_domain/short_order_id.h"
#include "core/sales_domain/takeout_ticket.h"

namespace quorvel {

namespace {

// A missing text and a blank one both come out empty, so callers need a single test.
QString detailsTrimmed(const std::optional<std::string>& text) {
  return QString::fromStdString(trimText(text.value_or(std::string())));
}

}  // namespace

HistoryOrderDetails historyOrderDetails(const OrderModel& order, const QString& currencySymbol) {
  HistoryOrderDetails details;
  const QString table = QString::fromStdString(trimText(order.tableName));
  details.title = table.isEmpty() ? QStringLiteral("Takeout") : table;
  // An order that was never submitted shows the time it was created.
  details.message = QStringLiteral("#") + shortOrderId(order.id) + QStringLiteral("  \u00B7  ") +
                    formatDateTime(order.submittedAt.value_or(order.createdAt).toLocalDateTime());
  details.voidSummary = QString::fromStdString(order.voidSummary().value_or(std::string()));

  // The icon names also serve as row keys in customerRows_, so each may occur only once here.
  const std::pair<const char*, QString> customer[] = {{"person", detailsTrimmed(order.customerName)},
                                                      {"phone", detailsTrimmed(order.customerPhone)},
                                                      {"place", detailsTrimmed(order.deliveryAddress)}};
  for (const auto& [icon, text] : customer)
    if (!text.isEmpty()) details.customerRows.emplace_back(QString::fromLatin1(icon), text);
  if (order.takeoutType)
    details.takeoutLabel = *order.takeoutType == TakeoutType::pickup ? QStringLiteral("Pickup") : QStringLiteral("Delivery");
  // A takeout type is enough to show the customer block, even when name, phone and address are all
  // blank.
  details.showCustomer = !details.customerRows.empty() || order.takeoutType.has_value();

  details.itemsLabel = QStringLiteral("Items  (") + QString::number(order.totalItems()) + QStringLiteral(")");
  // The symbol is captured by reference, so this formatter must not outlive the call.
  const MoneyFormatter money = [&currencySymbol](double amount, bool showPlus) {
    return formatMoney(amount, currencySymbol, showPlus);
  };
  for (const OrderItemModel& line : order.items) {
    const OrderLineDetails under = orderLineDetails(line, money);
    // The line total is multiplied in whole pence and divided only for display: 3 at 1005 pence
    // make 3015, shown as 30.15. Multiplying a price held as a double could bring in rounding
    // errors.
    const std::int64_t pence = line.quantity * OrderItemModel::unitPencePriceFor(line.selectedOptions, line.basePrice);
    details.lines.push_back({QString::fromStdString(line.id), QString::number(line.quantity) + QStringLiteral("\u00D7"),
                             QString::fromStdString(line.name), under.options, under.note,
                             formatMoney(double(pence) / 100.0, currencySymbol)});
  }
  // The charges use the tax rate stored on the order, so a later change of the settings does not
  // alter an old bill; the settings supply only the currency symbol.
  details.breakdown = billBreakdownLines(order.chargesWithTaxRate(order.taxRate), order.bagCount, currencySymbol);
  details.note = QString::fromStdString(trimText(order.note));
  return details;
}

HistoryOrderDetailsModel::HistoryOrderDetailsModel(QObject* parent)
    : ScreenModel(parent),
      customerRows_(std::make_unique<RowList<CustomerRow>>(
          std::vector<RowRole<CustomerRow>>{{"icon", [](const CustomerRow& row) { return QVariant(row.first); }},
                                            {"text", [](const CustomerRow& row) { return QVariant(row.second); }}},
          [](const CustomerRow& row) { return row.first; }, this)),
      lines_(std::make_unique<RowList<HistoryDetailsLine>>(
          std::vector<RowRole<HistoryDetailsLine>>{
              {"lineId", [](const HistoryDetailsLine& line) { return QVariant(line.id); }},
              {"quantity", [](const HistoryDetailsLine& line) { return QVariant(line.quantity); }},
              {"name", [](const HistoryDetailsLine& line) { return QVariant(line.name); }},
              {"options", [](const HistoryDetailsLine& line) { return QVariant(line.options); }},
              {"note", [](const HistoryDetailsLine& line) { return QVariant(line.note); }},
              {"price", [](const HistoryDetailsLine& line) { return QVariant(line.price); }}},
          [](const HistoryDetailsLine& line) { return line.id; }, this)),
      breakdown_(newBillBreakdownList(this)) {
  // Until the first rebuild the model counts as loading.
  fact_.setLoading();
}

HistoryOrderDetailsModel::~HistoryOrderDetailsModel() = default;

QString HistoryOrderDetailsModel::failedTitle() { return QString::fromLatin1(kOrdersFailedTitle); }
QString HistoryOrderDetailsModel::goneText() { return QString::fromLatin1(kOrderGoneText); }

void HistoryOrderDetailsModel::setOrderId(const QString& id) {
  if (id == orderId_) return;
  orderId_ = id;
  // A new key may be reported as gone once more; the flag holds only for the order and day it was
  // set for.
  goneReported_ = false;
  Q_EMIT keyChanged();
  resubscribe();
}

void HistoryOrderDetailsModel::setDayId(const QString& id) {
  if (id == dayId_) return;
  dayId_ = id;
  goneReported_ = false;
  Q_EMIT keyChanged();
  resubscribe();
}

void HistoryOrderDetailsModel::setGivenTitle(const QString& title) {
  if (title == givenTitle_) return;
  givenTitle_ = title;
  Q_EMIT changed();
}

void HistoryOrderDetailsModel::resubscribe() {
  // Both ids are needed for the look-up. While one is empty there is no subscription, and the
  // model shows loading.
  if (orderId_.isEmpty() || dayId_.isEmpty()) found_.clear();
  else found_.watch(historyOrderProvider({orderId_.toStdString(), dayId_.toStdString()}));
  // Not subscribed (no container just now): shown as loading.
  if (!found_.known()) rebuild();
}

void HistoryOrderDetailsModel::rebuild() {
  static const auto loading = AsyncValue<std::optional<OrderModel>>::loading();
  const AsyncValue<std::optional<OrderModel>>& found = found_.known() ? found_.value() : loading;
  const FactState order = factState(found);
  const FactState settings = factState(settings_.value());
  // This view also stands for failures: fact_ tells whether it is loading or failed, so the
  // branches that set fact_ leave the view alone.
  int view = LoadingView;
  // Failures are tested before loading, so failed settings show at once even if the order is still
  // on its way. The order's own failure comes first when both have failed. Only when both are
  // known can a missing order be called gone.
  if (order == FactState::failed) fact_.setFailed(found.error().error);
  else if (settings == FactState::failed) fact_.setFailed(settings_->error().error);
  else if (order == FactState::loading || settings == FactState::loading) fact_.setLoading();
  else if (!found.value()) view = GoneView;
  else {
    try {
      details_ = historyOrderDetails(*found.value(), QString::fromStdString(settings_->value().currencySymbol));
      order_ = *found.value();
      view = DetailsView;
    } catch (...) {
      // An exception while the texts are built becomes the failed state instead of leaving
      // rebuild() halfway, with the lists and the view out of step.
      fact_.setFailed(std::current_exception());
    }
  }
  // Nothing of an earlier order may stay behind under another view. The cleared details also empty
  // the three row lists below.
  if (view != DetailsView) {
    order_.reset();
    details_ = {};
  }
  // A rebuild runs on every change of the order or the settings, so the flag keeps one missing
  // order from being reported again each time.
  if (view == GoneView && !goneReported_) {
    goneReported_ = true;
    ErrorReporter::report(std::make_exception_ptr(StateError("order " + orderId_.toStdString() +
                                                             " is not in the records of " + dayId_.toStdString())),
                          QString(), QStringLiteral("order history: order details"));
  }
  view_ = view;
  customerRows_->replace(details_.customerRows);
  lines_->replace(details_.lines);
  breakdown_->replace(details_.breakdown);
  Q_EMIT changed();
}

void HistoryOrderDetailsModel::retry() {
  // The orders of the whole day are invalidated, not just this one. Without a container or a day
  // id there is nothing to load again.
  if (ProviderContainer* found = container(); found && !dayId_.isEmpty())
    found->invalidate(historyOrdersProvider(dayId_.toStdString()));
}

}  // namespace quorvel

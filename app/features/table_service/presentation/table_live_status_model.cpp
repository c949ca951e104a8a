/*
 * Follows one table and its visit by id and turns the two watched values into a label, a colour
 * and a bill state for QML. Setting the id moves both watches; the label, colour and bill getters
 * then work from the watched values on each read, so no derived state is stored and `changed`
 * tells QML to read again.
 */
#include "features/table_service/presentation/table_live_status_model.h"

#include "core/providers/known.h"
#include "core/providers/providers.h"
#include "features/tables/models/table_details.h"

#include <variant>

namespace quorvel {

TableLiveStatusModel::TableLiveStatusModel(QObject* parent) : ScreenModel(parent) {}

TableLiveStatusModel::~TableLiveStatusModel() = default;

void TableLiveStatusModel::setTableId(const QString& id) {
  if (id.toStdString() == tableId_) return;
  tableId_ = id.toStdString();
  Q_EMIT tableIdChanged();
  if (tableId_.empty()) {
    table_.clear();
    visit_.clear();
  } else {
    table_.watch(tableByIdProvider(tableId_));
    visit_.watch(activeSessionForTableProvider(tableId_));
  }
  Q_EMIT changed();
}

// The static empty optional gives the reference something to point at while the value isn't known.
const std::optional<TableModel>& TableLiveStatusModel::table() const {
  static const std::optional<TableModel> none;
  return knownFact(table_.value()).isKnown() ? table_->value() : none;
}

const std::optional<TableSessionModel>& TableLiveStatusModel::visit() const {
  static const std::optional<TableSessionModel> none;
  return knownFact(visit_.value()).isKnown() ? visit_->value() : none;
}

QString TableLiveStatusModel::label() const {
  return table() ? QString::fromStdString(tableStatusLabel(table()->status)) : QString();
}

QColor TableLiveStatusModel::color() const {
  // With no known table the colour is that of an available one, while label() is empty.
  return QColor::fromRgba(tableStatusColour(table() ? table()->status : TableStatus::available));
}

bool TableLiveStatusModel::showsBill() const {
  return table() && !std::holds_alternative<std::monostate>(tableLiveBill(*table(), visit()));
}

bool TableLiveStatusModel::showsAmount() const {
  return table() && std::holds_alternative<double>(tableLiveBill(*table(), visit()));
}

double TableLiveStatusModel::amount() const {
  if (!table()) return 0;
  // One variant drives three getters: monostate hides the bill, a double is the amount, and any
  // other alternative shows the bill without an amount.
  const LiveBill bill = tableLiveBill(*table(), visit());
  return std::holds_alternative<double>(bill) ? std::get<double>(bill) : 0;
}

}  // namespace quorvel

#include "features/table_service/presentation/table_live_status_model.h"

#include "core/providers/known.h"
#include "core/providers/providers.h"
#include "features/tables/models/table_details.h"
#include "features/tables/providers/floor_providers.h"
#include "features/tables/providers/table_session_provider.h"
#include "shared/widgets/provider_scope.h"

#include <variant>

namespace quorvel {

TableLiveStatusModel::TableLiveStatusModel(QQuickItem* parent) : QQuickItem(parent) {}

TableLiveStatusModel::~TableLiveStatusModel() = default;

void TableLiveStatusModel::setTableId(const QString& id) {
  if (id.toStdString() == tableId_) return;
  tableId_ = id.toStdString();
  Q_EMIT tableIdChanged();
  if (isComponentComplete() || given_) follow();
}

void TableLiveStatusModel::componentComplete() {
  QQuickItem::componentComplete();
  follow();
}

void TableLiveStatusModel::itemChange(ItemChange change, const ItemChangeData& value) {
  QQuickItem::itemChange(change, value);
  if (change == ItemSceneChange && isComponentComplete()) follow();
}

void TableLiveStatusModel::start() { follow(); }

ProviderContainer* TableLiveStatusModel::container() const {
  ProviderContainer* found = given_ ? given_ : provider_scope::containerOf(this);
  return found && !found->isDisposed() ? found : nullptr;
}

void TableLiveStatusModel::follow() {
  subscriptions_.clear();
  followed_ = container();
  if (!followed_ || tableId_.empty()) return;
  QPointer<TableLiveStatusModel> self(this);
  subscriptions_.push_back(followed_->listen(
      tableByIdProvider(tableId_),
      [self](const AsyncValue<std::optional<TableModel>>& v) {
        if (!self) return;
        self->table_ = knownFact(v).isKnown() ? v.value() : std::nullopt;
        Q_EMIT self->changed();
      },
      true));
  subscriptions_.push_back(followed_->listen(
      activeSessionForTableProvider(tableId_),
      [self](const AsyncValue<std::optional<TableSessionModel>>& v) {
        if (!self) return;
        self->visit_ = knownFact(v).isKnown() ? v.value() : std::nullopt;
        Q_EMIT self->changed();
      },
      true));
}

QString TableLiveStatusModel::label() const {
  return table_ ? QString::fromStdString(tableStatusLabel(table_->status)) : QString();
}

QColor TableLiveStatusModel::color() const {
  return QColor::fromRgba(tableStatusColour(table_ ? table_->status : TableStatus::available));
}

bool TableLiveStatusModel::showsBill() const {
  return table_ && !std::holds_alternative<std::monostate>(tableLiveBill(*table_, visit_));
}

bool TableLiveStatusModel::showsAmount() const {
  return table_ && std::holds_alternative<double>(tableLiveBill(*table_, visit_));
}

double TableLiveStatusModel::amount() const {
  if (!table_) return 0;
  const LiveBill bill = tableLiveBill(*table_, visit_);
  return std::holds_alternative<double>(bill) ? std::get<double>(bill) : 0;
}

}  // namespace quorvel

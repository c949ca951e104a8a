#include "shared/widgets/business_currency.h"

#include "core/data/business/business_settings_provider.h"
#include "core/providers/known.h"
#include "shared/widgets/async_data_view.h"
#include "shared/widgets/provider_scope.h"

#include <QPointer>

namespace quorvel {

BusinessCurrency::BusinessCurrency(QQuickItem* parent) : QQuickItem(parent), state_(AsyncFact::Loading) {
  setVisible(false);
}

BusinessCurrency::~BusinessCurrency() = default;

void BusinessCurrency::setActive(bool active) {
  if (active_ == active) return;
  active_ = active;
  Q_EMIT activeChanged();
  if (isComponentComplete()) follow();
}

void BusinessCurrency::componentComplete() {
  QQuickItem::componentComplete();
  follow();
}

void BusinessCurrency::itemChange(ItemChange change, const ItemChangeData& value) {
  QQuickItem::itemChange(change, value);
  if (change == ItemSceneChange && isComponentComplete()) follow();
}

// Listens to the settings of the container the window gives now; a new window or a restarted
// container is followed afresh.
void BusinessCurrency::follow() {
  ProviderContainer* container = active_ ? provider_scope::containerOf(this) : nullptr;
  if (container && container == followed_ && subscription_.isOpen()) return;
  subscription_ = ProviderSubscription();
  followed_ = container;
  if (!container || container->isDisposed()) {
    show(AsyncFact::Loading, QString());
    return;
  }
  QPointer<BusinessCurrency> self(this);
  subscription_ = container->listen(
      knownBusinessSettingsProvider,
      [self](const AsyncValue<BusinessSettings>& settings) {
        if (!self) return;
        const auto symbol = deriveKnown(settings, [](const BusinessSettings& known) {
          return QString::fromStdString(known.currencySymbol);
        });
        switch (factState(symbol)) {
          case FactState::known: self->show(AsyncFact::Known, symbol.value()); break;
          case FactState::failed: self->show(AsyncFact::Failed, QString()); break;
          case FactState::loading: self->show(AsyncFact::Loading, QString()); break;
        }
      },
      true, [self](const CaughtError&) {
        if (self) self->show(AsyncFact::Failed, QString());
      });
}

void BusinessCurrency::show(int state, const QString& symbol) {
  if (state_ == state && symbol_ == symbol) return;
  state_ = state;
  symbol_ = symbol;
  Q_EMIT changed();
}

}  // namespace quorvel

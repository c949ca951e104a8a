/*
 * Mirrors the currency symbol of the business settings as a state and a text for QML. The settings
 * watch and the container binding both call show(), and setActive() starts or drops the watch.
 * show() works out the two fields together and signals only when one of them moved.
 */
#include "shared/widgets/business_currency.h"

#include "core/providers/known.h"
#include "shared/widgets/async_data_view.h"

namespace quorvel {

BusinessCurrency::BusinessCurrency(QObject* parent) : ScreenModel(parent), state_(AsyncFact::Loading) {
  settings_.watch(knownBusinessSettingsProvider);
}

BusinessCurrency::~BusinessCurrency() = default;

void BusinessCurrency::setActive(bool active) {
  if (active_ == active) return;
  active_ = active;
  Q_EMIT activeChanged();
  if (active)
    settings_.watch(knownBusinessSettingsProvider);
  else
    settings_.clear();
  show();
}

void BusinessCurrency::show() {
  int state = AsyncFact::Loading;
  QString symbol;
  // When inactive or without settings the defaults above stand, loading with an empty symbol, so
  // no old symbol lingers.
  if (active_ && settings_.known()) {
    const auto known = deriveKnown(settings_.value(), [](const BusinessSettings& settings) {
      return QString::fromStdString(settings.currencySymbol);
    });
    switch (factState(known)) {
      case FactState::known:
        state = AsyncFact::Known;
        symbol = known.value();
        break;
      case FactState::failed: state = AsyncFact::Failed; break;
      case FactState::loading: break;
    }
  }
  if (state_ == state && symbol_ == symbol) return;
  state_ = state;
  symbol_ = symbol;
  Q_EMIT changed();
}

}  // namespace quorvel

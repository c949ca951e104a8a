#include "root/restaurant_app.h"

#include "core/config/app_wrapper.h"
#include "core/data/firebase/auth_state_provider.h"
#include "core/providers/known.h"
#include "core/platform/health/device_clock_provider.h"

namespace quorvel {

RestaurantApp::RestaurantApp(QObject* parent) : QObject(parent) {}

RestaurantApp::~RestaurantApp() = default;

void RestaurantApp::setWrapper(AppWrapper* wrapper) {
  if (wrapper_ == wrapper) return;
  wrapper_ = wrapper;
  Q_EMIT wrapperChanged();
}

void RestaurantApp::componentComplete() {
  if (wrapper_ && wrapper_->container()) start(*wrapper_->container());
}

void RestaurantApp::start(ProviderContainer& container) {
  if (started_) return;
  started_ = true;
  // The device clock is checked for as long as the app runs (the health banner shows it).
  subscriptions_.push_back(container.listen(deviceClockProvider, [](const ClockVerdict&) {}));

  QPointer<RestaurantApp> self(this);
  subscriptions_.push_back(container.listen(
      authStateProvider,
      [self](const AsyncValue<std::optional<cloud::AuthUser>>& user) {
        if (self && knownFact(user).isKnown()) self->setSignedIn(user.value().has_value());
      },
      /*fireImmediately=*/true));
}

void RestaurantApp::setSignedIn(bool signedIn) {
  const Page page = signedIn ? LoadingRestaurant : SignedOut;
  if (page_ == page) return;
  page_ = page;
  Q_EMIT pageChanged();
}

}  // namespace quorvel

/*
 * Decides when the welcome page may hand over to the dashboard. The container's arrival and each
 * later change of the user document or restaurant id lead to decide(), which publishes a problem
 * for the page or starts the one delayed navigation. The timer's callback checks that the model
 * still exists before it touches the router.
 */
#include "features/auth/presentation/welcome_model.h"

#include "core/data/business/business_scope.h"
#include "core/data/business/signed_in_user.h"
#include "core/errors/error_messages.h"
#include "core/providers/known.h"
#include "core/routes/app_routes.h"
#include "shared/widgets/provider_scope.h"

namespace quorvel {

WelcomeModel::WelcomeModel(QObject* parent) : ScreenModel(parent) {}

WelcomeModel::~WelcomeModel() {
  handoff_.reset();
}

AppRouter* WelcomeModel::router() const { return router_ ? router_.data() : &appRouter(); }

void WelcomeModel::setRouter(AppRouter* router) {
  if (router_ == router) return;
  router_ = router;
  Q_EMIT changed();
}

void WelcomeModel::decide() {
  ProviderContainer* c = container();
  if (!c) return;
  const AsyncValue<MaybeUserDoc> doc = c->read(currentUserDocProvider);
  std::string businessId;
  try {
    businessId = c->read(currentBusinessIdProvider);
  } catch (...) {
    // Not known yet: the page waits.
  }
  int problem = 0;
  QString errorText;
  if (factState(doc) == FactState::failed) {
    problem = 2;
    errorText = friendlyError(doc.error().error, QStringLiteral("Try again."));
  } else if (factState(doc) == FactState::known && !doc.value()) {
    problem = 1;
  }
  // The text is compared as well, so a second failure with other wording still notifies while
  // problem_ stays 2.
  if (problem != problem_ || errorText != errorText_) {
    problem_ = problem;
    errorText_ = errorText;
    Q_EMIT changed();
  }
  if (scheduled_ || factState(doc) != FactState::known || !doc.value() || businessId.empty()) return;
  scheduled_ = true;
  QPointer<WelcomeModel> self(this);
  handoff_ = Clock::current().startTimer(handoffDelay, [self] {
    if (!self) return;
    // Looked up when the timer fires, so a router set during the delay is the one used.
    AppRouter* r = self->router();
    r->clearWelcomePending();
    r->goForced(dashboardLocation);
  });
}

}  // namespace quorvel

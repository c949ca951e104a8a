/*
 * Picks the wording of the terms page from the signed-in user's document and stores the
 * acceptance. decide() sets the variant, and the title, message, sentence and reading label follow
 * from it. accept() needs the tick, marks the model busy and starts acceptSteps, which saves,
 * reports a failure and clears the mark. Busy blocks the tick, a second save and signing out, so
 * none of them can cut into a running save.
 */
#include "features/auth/presentation/terms_update_model.h"

#include "core/data/business/owner_rule.h"
#include "core/data/business/signed_in_user.h"
#include "core/errors/error_messages.h"
#include "core/reporting/error_reporter.h"
#include "core/providers/known.h"
#include "core/routes/app_routes.h"
#include "features/auth/presentation/account_actions.h"
#include "features/auth/presentation/legal_sentence.h"
#include "features/auth/providers/sign_out.h"
#include "shared/widgets/provider_scope.h"

namespace quorvel {

TermsUpdateModel::TermsUpdateModel(QObject* parent) : ScreenModel(parent) {}

TermsUpdateModel::~TermsUpdateModel() = default;

AppRouter* TermsUpdateModel::router() const { return router_ ? router_.data() : &appRouter(); }

void TermsUpdateModel::setRouter(AppRouter* router) {
  if (router_ == router) return;
  router_ = router;
  Q_EMIT changed();
}

void TermsUpdateModel::setTicked(bool ticked) {
  // The tick stays as it was when the save began.
  if (busy_ || ticked_ == ticked) return;
  ticked_ = ticked;
  Q_EMIT changed();
}

void TermsUpdateModel::decide() {
  ProviderContainer* c = container();
  // Without a container the last variant stays.
  if (!c) return;
  const AsyncValue<MaybeUserDoc> doc = c->read(currentUserDocProvider);
  // The fallback while the document loads, can't be read or doesn't exist: the owner texts show
  // only for a user known to own the business.
  Variant variant = Variant::staff;
  if (factState(doc) == FactState::known && doc.value()) {
    const AuthUserModel& user = *doc.value();
    if (isOwnerUid(user.uid, user.businessId)) {
      // Both versions must be present and not empty. An owner with a terms version but no privacy
      // version still counts as a first-timer.
      const bool acceptedBefore = user.acceptedTermsVersion && !user.acceptedTermsVersion->empty() &&
                                  user.acceptedPrivacyVersion && !user.acceptedPrivacyVersion->empty();
      variant = acceptedBefore ? Variant::ownerAcceptedBefore : Variant::ownerFirstTime;
    }
  }
  if (variant == variant_) return;
  variant_ = variant;
  Q_EMIT changed();
}

QString TermsUpdateModel::title() const {
  // There is no default case, so compilers can warn when a variant is added. Staff breaks out to
  // the return below, which gives each path a text.
  switch (variant_) {
    case Variant::ownerAcceptedBefore: return QStringLiteral("The Terms have changed");
    case Variant::ownerFirstTime: return QStringLiteral("Accept Quorvel's Terms");
    case Variant::staff: break;
  }
  return QStringLiteral("Read the Privacy Notice");
}

QString TermsUpdateModel::message() const {
  switch (variant_) {
    case Variant::ownerAcceptedBefore: return QStringLiteral("Read the updated Terms of Service, then tick the box.");
    case Variant::ownerFirstTime:
      return QStringLiteral("Read the Terms of Service and Privacy Notice, then tick the box.");
    case Variant::staff: break;
  }
  return QStringLiteral("Read how Quorvel uses your details, then tick the box.");
}

QString TermsUpdateModel::sentence() const {
  switch (variant_) {
    case Variant::ownerAcceptedBefore: return legalSentenceText(legalSentenceParts(LegalSentence::ownerAcceptedBefore));
    case Variant::ownerFirstTime: return legalSentenceText(legalSentenceParts(LegalSentence::ownerFirstTime));
    case Variant::staff: break;
  }
  return legalSentenceText(legalSentenceParts(LegalSentence::privacyOnly));
}

QString TermsUpdateModel::readingLabel() const {
  return variant_ == Variant::staff ? QStringLiteral("Read It") : QStringLiteral("Read the Terms");
}

QString TermsUpdateModel::tickError() const { return ticked_ ? QString() : QStringLiteral("Tick the box to continue."); }

void TermsUpdateModel::accept() {
  ProviderContainer* c = container();
  // The tick is tested here too, so a call that skips the form's check stores nothing.
  if (busy_ || !ticked_ || !c || c->isDisposed()) return;
  busy_ = true;
  Q_EMIT changed();
  // The owner flag is passed by value: a variant that changes during the save doesn't alter what
  // is being stored.
  acceptSteps(this, c, isOwner());
}

QCoro::Task<void> TermsUpdateModel::acceptSteps(QPointer<TermsUpdateModel> self, ProviderContainer* container,
                                                bool owner) {
  const QString failureText = QStringLiteral("Couldn't save. Check your network and try again.");
  std::exception_ptr failure;
  try {
    const AccountActions actions = container->read(accountActionsProvider);
    co_await actions.acceptTerms(owner);
  } catch (...) {
    failure = std::current_exception();
  }
  // Reported before the check on `self`, so the failure is recorded even when the page has gone.
  // The toast has to come after it, because it needs the model's toast function or view.
  if (failure) ErrorReporter::reportUnexpected(failure, {}, QStringLiteral("action failed: ") + failureText);
  if (!self) co_return;
  if (failure) {
    const QString text = friendlyError(failure, failureText);
    if (self->toasts_) {
      self->toasts_(NotifyKind::Error, text);
    } else {
      windowToasts(self->view())(NotifyKind::Error, text);
    }
  }
  // The tick is left in place, so after a failure the person can try again at once.
  self->busy_ = false;
  Q_EMIT self->changed();
}

void TermsUpdateModel::openLegal() { router()->pushPage(QStringLiteral("/legal")); }

void TermsUpdateModel::signOut() {
  ProviderContainer* c = container();
  // The view is needed as well as the container, since both are handed to the sign-out step.
  if (busy_ || !c || c->isDisposed() || !view()) return;
  askAndSignOut(view(), *c);
}

}  // namespace quorvel

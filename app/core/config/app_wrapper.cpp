#include "core/config/app_wrapper.h"

#include "core/config/app_startup.h"
#include "core/data/firebase/firestore_offline_cache.h"
#include "core/errors/error_messages.h"
#include "core/reporting/error_reporter.h"
#include "core/platform/clock.h"
#include "core/providers/completer.h"

#include <QQuickItem>
#include <QQuickWindow>

namespace quorvel {
namespace {

QCoro::Task<bool> runWorkOnly(SignOutWork work, ErrorNotice) {
  auto running = work();
  co_await std::move(running);
  co_return true;
}

// Resumes after `delay` on the app's clock (a zero delay: on the next turn of the event loop,
// once the frame that dropped the container has been handled).
QCoro::Task<> after(std::chrono::microseconds delay) {
  Completer<bool> done;
  auto timer = Clock::current().startTimer(std::chrono::ceil<std::chrono::milliseconds>(delay),
                                           [done]() mutable { done.complete(true); });
  auto waited = done.future();
  co_await std::move(waited);
}

}  // namespace

SignOutRunner plainSignOutRunner() { return &runWorkOnly; }

AppWrapper::AppWrapper(std::vector<ProviderOverride> overrides,
                       std::shared_ptr<cloud::FirestoreOfflineCache> offlineCache, QObject* parent,
                       std::shared_ptr<ProcessState> processState)
    : QObject(parent),
      overrides_(std::move(overrides)),
      offlineCache_(std::move(offlineCache)),
      processState_(processState ? std::move(processState) : std::make_shared<ProcessState>()) {
  if (!offlineCache_) offlineCache_ = std::make_shared<cloud::FirestoreOfflineCache>(processState_);
  mount();
}

AppWrapper::~AppWrapper() {
  unmount();
  disposeRetired();
}

void AppWrapper::mount() {
  QPointer<AppWrapper> self(this);
  std::vector<ProviderOverride> overrides;
  overrides.push_back(signOutRunnerProvider.overrideWithValue(
      SignOutRunner([self](SignOutWork work, ErrorNotice notifier) { return signOut(self, std::move(work), notifier); })));
  overrides.push_back(processStateProvider.overrideWithValue(processState_));
  overrides.insert(overrides.end(), overrides_.begin(), overrides_.end());
  container_ = std::make_unique<ProviderContainer>(std::move(overrides));
  ++scopeKey_;
  Q_EMIT scopeChanged();
}

void AppWrapper::unmount() {
  if (!container_) return;
  // Every provider goes on the next turn of the event loop (sales files close, streams and
  // timers stop); the screens let go of the container now.
  retired_.push_back(std::move(container_));
  QMetaObject::invokeMethod(this, &AppWrapper::disposeRetired, Qt::QueuedConnection);
  Q_EMIT scopeChanged();
}

void AppWrapper::disposeRetired() {
  // A disposal may retire more (a dispose action asking for a restart): take them in turns.
  while (!retired_.empty()) {
    auto retired = std::move(retired_);
    retired_.clear();
    for (auto& container : retired) container->dispose();
    retired.clear();
  }
}

void AppWrapper::restart() {
  unmount();
  mount();
}

void AppWrapper::setSigningOut(bool signingOut) {
  if (signingOut_ == signingOut) return;
  signingOut_ = signingOut;
  Q_EMIT signingOutChanged();
}

QCoro::Task<bool> AppWrapper::runSignOut(SignOutWork work, ErrorNotice notifier) {
  return signOut(QPointer<AppWrapper>(this), std::move(work), notifier);
}

QCoro::Task<bool> AppWrapper::signOut(QPointer<AppWrapper> self, SignOutWork work, ErrorNotice notifier) {
  if (!self || self->signingOut_) co_return false;
  self->setSigningOut(true);
  const Instant started = Clock::current().now();
  std::exception_ptr failure;
  try {
    auto running = work();
    co_await std::move(running);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    bool spent = false;
    try {
      std::rethrow_exception(failure);
    } catch (const SignOutLeftContainerSpent& left) {
      spent = true;
      failure = left.cause();
    } catch (...) {
    }
    ErrorReporter::reportUnexpected(failure, QString(), QStringLiteral("sign out"));
    notifier.error(friendlyError(failure, QStringLiteral("Couldn't sign out. Try again.")));
    if (!self) co_return false;
    // A spent container's print stations won't start again: the person stays signed in on a
    // fresh one. Otherwise the old container stays in use.
    if (spent) self->restart();
    self->setSigningOut(false);
    co_return false;
  }
  if (!self) co_return true;

  // The offline copy is cleared only once nothing listens to it any more.
  self->unmount();
  auto frameDone = after(std::chrono::microseconds(0));
  co_await std::move(frameDone);
  if (self) {
    self->disposeRetired();  // done by now, unless the posted disposal has not run yet
    try {
      auto cleared = self->offlineCache_->clear();
      co_await std::move(cleared);
    } catch (...) {
      ErrorReporter::report(std::current_exception(), QString(),
                            QStringLiteral("sign out: clearing the offline account data"));
    }
  }

  const auto elapsed = Clock::current().now().since(started);
  const std::chrono::microseconds minimum = signOutPanelMinimum;
  if (elapsed < minimum) {
    auto hold = after(minimum - elapsed);
    co_await std::move(hold);
  }
  if (self) {
    self->mount();
    self->setSigningOut(false);
  }
  co_return true;
}

AppWrapper* AppWrapper::of(const QQuickItem* item) {
  QQuickWindow* window = item ? item->window() : nullptr;
  auto* startup = window ? qvariant_cast<AppStartup*>(window->property("startup")) : nullptr;
  return startup ? startup->wrapper() : nullptr;
}

}  // namespace quorvel

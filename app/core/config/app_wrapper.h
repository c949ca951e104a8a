#pragma once

#include "core/providers/process_state.h"
#include "core/providers/providers.h"
#include "core/errors/error_notice.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

class QQuickItem;

namespace quorvel {

namespace cloud {
class FirestoreOfflineCache;
}

// Sign-out work that failed after it had finished the container's sales work (its print
// stations are stopped for good): the runner shows `cause` as it would any failure, then replaces
// the container instead of keeping it, so automatic printing can start again.
class SignOutLeftContainerSpent : public std::exception {
 public:
  explicit SignOutLeftContainerSpent(std::exception_ptr cause) : cause_(std::move(cause)) {}
  const char* what() const noexcept override { return "sign-out failed after finishing sales work"; }
  const std::exception_ptr& cause() const { return cause_; }

 private:
  std::exception_ptr cause_;
};

// Runs the sign-out work; gives whether the sign-out went through.
using SignOutWork = std::function<QCoro::Task<void>()>;
using SignOutRunner = std::function<QCoro::Task<bool>(SignOutWork work, ErrorNotice notifier)>;

// The sign-out runner of the nearest app wrapper. Without one (a container of its own, in
// tests) it runs the work and gives yes.
SignOutRunner plainSignOutRunner();
inline const Provider<SignOutRunner> signOutRunnerProvider{"signOutRunnerProvider",
                                                           [](Ref&) { return plainSignOutRunner(); }};

// Holds the one provider container around the root view: throws it away and builds a fresh one
// on restart, and runs sign-out behind a full-window "Signing out..." panel. Failed providers
// are never retried by the container itself; screens offer their own retry.
class AppWrapper : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("AppWrapper is made when start-up is done")
  Q_PROPERTY(bool signingOut READ signingOut NOTIFY signingOutChanged)
  Q_PROPERTY(bool scopeMounted READ scopeMounted NOTIFY scopeChanged)
  // A new key means a new container: the root view is built again from nothing.
  Q_PROPERTY(int scopeKey READ scopeKey NOTIFY scopeChanged)
 public:
  static constexpr std::chrono::seconds signOutPanelMinimum{2};

  // `overrides` join every container it builds, and each is handed `processState` (a fresh one
  // when none is given).
  explicit AppWrapper(std::vector<ProviderOverride> overrides = {},
                      std::shared_ptr<cloud::FirestoreOfflineCache> offlineCache = nullptr, QObject* parent = nullptr,
                      std::shared_ptr<ProcessState> processState = nullptr);
  ~AppWrapper() override;

  bool signingOut() const { return signingOut_; }
  bool scopeMounted() const { return container_ != nullptr; }
  int scopeKey() const { return scopeKey_; }
  // The current container; null while sign-out has it unmounted.
  ProviderContainer* container() const { return container_.get(); }

  // Throws the container away and builds a fresh one (a member's standing turned working again).
  // The old container is disposed from the event loop, so a provider's own listener may ask.
  Q_INVOKABLE void restart();

  // The sign-out: the panel at once; the work; then, with the container unmounted, the offline
  // copy cleared; the panel for at least 2 seconds from the start; a fresh container. A failed
  // work shows the friendly text or "Couldn't sign out. Try again." and keeps the old container,
  // unless it left it spent (SignOutLeftContainerSpent), which is then replaced.
  // A sign-out asked for while one runs gives no at once.
  QCoro::Task<bool> runSignOut(SignOutWork work, ErrorNotice notifier);

  // The wrapper of the window that holds `item`, or null.
  static AppWrapper* of(const QQuickItem* item);

 Q_SIGNALS:
  void signingOutChanged();
  void scopeChanged();

 private:
  static QCoro::Task<bool> signOut(QPointer<AppWrapper> self, SignOutWork work, ErrorNotice notifier);
  void mount();
  void unmount();
  void disposeRetired();
  void setSigningOut(bool signingOut);

  std::vector<ProviderOverride> overrides_;
  std::shared_ptr<cloud::FirestoreOfflineCache> offlineCache_;
  std::shared_ptr<ProcessState> processState_;
  std::unique_ptr<ProviderContainer> container_;
  // Unmounted containers wait here for the event loop: the call that unmounted one may be running
  // inside one of its providers.
  std::vector<std::unique_ptr<ProviderContainer>> retired_;
  int scopeKey_ = 0;
  bool signingOut_ = false;
};

}  // namespace quorvel

/*
 * Shows short messages one at a time per window, and runs user actions whose outcome becomes such
 * a message. Showing a toast clears the window's slot, records the new overlay and id there, then
 * hands the toast to the overlay, which starts its hide timer. Hiding starts an exit timer, whose
 * callback clears the slot and removes the toast by id. A removed toast is stopped at once but
 * destroyed later from the event loop, since its own callback may still be on the stack.
 */
#include "shared/widgets/app_notify.h"

#include "core/errors/error_messages.h"
#include "core/reporting/error_reporter.h"
#include "core/theme/palette.h"
#include "shared/widgets/window_screens.h"

#include <QQuickWindow>

#include <algorithm>

namespace quorvel {
namespace {

using ToastSlot = WindowScreens::ToastSlot;

// The screens an overlay joined: gone with their window, and never another window's.
WindowScreens* screensOf(const QPointer<QObject>& screens) { return static_cast<WindowScreens*>(screens.data()); }

// Needs the old pointer to find the list, so it is cleared last. With no window joined, or one
// already gone, it does nothing, which makes a second call harmless.
void leaveWindow(QPointer<QObject>& screens, ToastOverlay* overlay) {
  if (WindowScreens* joined = screensOf(screens)) joined->overlays.removeAll(overlay);
  screens = nullptr;
}

// Parameters are taken by value so that they live in the coroutine frame: `work` and whatever it
// captured must outlast each suspension, and the overlay pointer turns null if the overlay dies
// during the wait.
QCoro::Task<bool> runStep(QPointer<ToastOverlay> overlay, AppNotifier::Work work, QString failureText,
                          std::optional<QString> success, bool reported) {
  std::exception_ptr failure;
  try {
    // The call sits inside the try as well as the await, so work that throws before giving back a
    // task is handled like work that fails later.
    auto running = work();
    co_await std::move(running);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) {
    if (success) ToastOverlay::showOn(overlay, *success, NotifyKind::Success);
    co_return true;
  }
  if (!reported) ErrorReporter::reportUnexpected(failure, QString(), QStringLiteral("action failed: ") + failureText);
  ToastOverlay::showOn(overlay, friendlyError(failure, failureText), NotifyKind::Error);
  co_return false;
}

}  // namespace

QColor toastFill(NotifyKind::Value kind) {
  switch (kind) {
    case NotifyKind::Error: return QColor::fromRgba(palette::destructive);
    case NotifyKind::Info: return QColor::fromRgba(palette::teal);
    case NotifyKind::Success:
    case NotifyKind::Undo: return QColor::fromRgba(palette::success);
  }
  return QColor::fromRgba(palette::teal);
}

QString toastIcon(NotifyKind::Value kind) {
  switch (kind) {
    case NotifyKind::Error: return QStringLiteral("error");
    case NotifyKind::Info: return QStringLiteral("info");
    case NotifyKind::Success:
    case NotifyKind::Undo: return QStringLiteral("check");
  }
  return QStringLiteral("info");
}

Toast::Toast(std::uint64_t id, QString text, NotifyKind::Value kind, QString actionLabel,
             std::function<void()> onAction, std::chrono::milliseconds duration, std::function<void()> onDismiss)
    : id_(id),
      text_(std::move(text)),
      kind_(kind),
      actionLabel_(std::move(actionLabel)),
      onAction_(std::move(onAction)),
      duration_(duration),
      onDismiss_(std::move(onDismiss)) {}

Toast::~Toast() { dispose(); }

void Toast::start(std::function<void()> changed) {
  // Stored before the timer starts, because hide() uses it to announce that the toast is leaving.
  changed_ = std::move(changed);
  enteredAtMillis_ = Clock::current().monotonicMillis();
  hideTimer_ = Clock::current().startTimer(duration_, [this] { hide(); });
}

void Toast::hide() {
  // A second tap, or a timer firing during the exit, must not restart the exit and delay the
  // dismissal.
  if (disposed_ || leaving_) return;
  if (hideTimer_) hideTimer_->cancel();
  // Set before the notification, so a listener that reads `leaving` in response already sees true.
  leaving_ = true;
  if (changed_) changed_();
  // The exit runs the entry backwards from where it is, so a toast tapped while still sliding
  // in leaves sooner. Dismissal always goes through a timer: it never runs inside a press.
  const auto entered = Clock::current().monotonicMillis() - enteredAtMillis_;
  // Tapped 90 ms after entering, the toast leaves in 90 ms; after the full 4000 ms the clamp
  // limits the exit to 220 ms.
  const auto reverse = std::chrono::milliseconds(std::clamp<std::int64_t>(entered, 0, kToastAnimation.count()));
  exitTimer_ = Clock::current().startTimer(reverse, [this] {
    if (onDismiss_) onDismiss_();
  });
}

void Toast::pressAction() {
  if (disposed_ || actionUsed_ || !hasAction()) return;
  // Marked before the action runs, so a press arriving from inside the action is ignored.
  actionUsed_ = true;
  onAction_();
  // If the action showed another toast in this window, this one has been disposed meanwhile and
  // hide() returns at once.
  hide();
}

// May run more than once, as on retirement and again in the destructor.
void Toast::dispose() {
  disposed_ = true;
  if (hideTimer_) hideTimer_->cancel();
  if (exitTimer_) exitTimer_->cancel();
}

ToastOverlay::ToastOverlay(QQuickItem* parent) : QQuickItem(parent) {}

ToastOverlay::~ToastOverlay() {
  leaveWindow(screens_, this);
  if (current_) current_->dispose();
}

void ToastOverlay::itemChange(ItemChange change, const ItemChangeData& value) {
  if (change == ItemSceneChange) {
    // The old window is left before the new one is joined, so an overlay is listed in one window
    // at most; a null window means it only leaves.
    leaveWindow(screens_, this);
    if (value.window) {
      WindowScreens& screens = WindowScreens::of(*value.window);
      // The first overlay of a window is its root; a nested one never takes its place.
      screens.overlays.append(this);
      screens_ = &screens;
    }
  }
  QQuickItem::itemChange(change, value);
}

ToastOverlay* ToastOverlay::of(const QQuickItem* item) {
  if (!item) return nullptr;
  const WindowScreens* screens = WindowScreens::find(item->window());
  return screens && !screens->overlays.isEmpty() ? screens->overlays.constFirst() : nullptr;
}

void ToastOverlay::showOn(ToastOverlay* overlay, const QString& text, NotifyKind::Value kind,
                          std::chrono::milliseconds duration, const QString& actionLabel,
                          std::function<void()> onAction) {
  if (!overlay) return;
  // The slot of the overlay's window; an overlay out of any window only replaces its own toast.
  QPointer<QObject> screens = overlay->screens_;
  if (WindowScreens* window = screensOf(screens)) {
    ToastSlot& slot = window->toast;
    // The slot's toast may belong to a different overlay of the same window. Ids are counted per
    // overlay, so overlay and id together identify a toast.
    if (slot.overlay) slot.overlay->removeIf(slot.id);  // at once, no exit animation
    slot = ToastSlot{};
  }

  const std::uint64_t id = ++overlay->lastToastId_;
  QPointer<ToastOverlay> home(overlay);
  // Captures the window's screens as they are now, so the dismissal clears the slot the toast was
  // shown in even if the overlay has since moved to another window.
  auto dismiss = [screens, home, id] {
    // A late dismissal of a replaced toast never clears its successor's slot.
    if (WindowScreens* window = screensOf(screens)) {
      ToastSlot& current = window->toast;
      if (current.overlay == home && current.id == id) current = ToastSlot{};
    }
    if (home) home->removeIf(id);
  };
  if (WindowScreens* window = screensOf(screens)) window->toast = ToastSlot{home, id};
  overlay->insert(std::make_unique<Toast>(id, text, kind, actionLabel, std::move(onAction), duration, dismiss));
}

void ToastOverlay::insert(std::unique_ptr<Toast> toast) {
  if (current_) retire(std::move(current_));
  current_ = std::move(toast);
  // Changes with each toast, so two in a row with the same text can still be told apart.
  ++serial_;
  current_->start([this] { Q_EMIT toastChanged(); });
  Q_EMIT toastChanged();
}

void ToastOverlay::removeIf(std::uint64_t id) {
  // An id that is no longer current means the toast was already replaced, and its successor stays.
  if (!current_ || current_->id() != id) return;
  retire(std::move(current_));
  Q_EMIT toastChanged();
}

void ToastOverlay::retire(std::unique_ptr<Toast> toast) {
  // The toast may be the one whose action or timer is running now (an "Undo" that shows
  // another toast): it stops, and is destroyed only once that call has returned.
  toast->dispose();
  retired_.push_back(std::move(toast));
  // One queued call empties the whole list, so three toasts retired before the event loop runs
  // again need just one.
  if (dropPosted_) return;
  dropPosted_ = true;
  QMetaObject::invokeMethod(this, &ToastOverlay::dropRetired, Qt::QueuedConnection);
}

void ToastOverlay::dropRetired() {
  dropPosted_ = false;
  retired_.clear();
}

void ToastOverlay::tap() {
  if (current_) current_->hide();
}

void ToastOverlay::pressAction() {
  if (current_) current_->pressAction();
}

void showAppError(const QQuickItem* context, const QString& text) {
  ToastOverlay::showOn(ToastOverlay::of(context), text, NotifyKind::Error);
}

void showAppSuccess(const QQuickItem* context, const QString& text) {
  ToastOverlay::showOn(ToastOverlay::of(context), text, NotifyKind::Success);
}

void showAppInfo(const QQuickItem* context, const QString& text) {
  ToastOverlay::showOn(ToastOverlay::of(context), text, NotifyKind::Info);
}

void showAppUndo(const QQuickItem* context, const QString& text, std::function<void()> onUndo) {
  // Stays 8000 ms instead of the usual 4000. With an empty `onUndo` the toast counts as having no
  // action and its label is not offered.
  ToastOverlay::showOn(ToastOverlay::of(context), text, NotifyKind::Undo, kUndoToastDuration, QStringLiteral("Undo"),
                       std::move(onUndo));
}

QCoro::Task<bool> AppNotifier::run(Work work, QString failureText, std::optional<QString> success,
                                   bool reported) const {
  // Not a coroutine itself: it copies the overlay pointer into runStep, so a temporary notifier
  // may be gone before the work ends.
  return runStep(overlay_, std::move(work), std::move(failureText), std::move(success), reported);
}

QCoro::Task<bool> runAndReport(const QQuickItem* context, AppNotifier::Work work, QString failureText,
                               std::optional<QString> success) {
  return AppNotifier::forItem(context).run(std::move(work), std::move(failureText), std::move(success));
}

}  // namespace quorvel

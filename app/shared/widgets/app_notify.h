#pragma once

#include "core/errors/error_notice.h"
#include "core/platform/clock.h"

#include <QColor>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quorvel {

namespace NotifyKind {
Q_NAMESPACE
QML_ELEMENT
enum Value { Error, Success, Info, Undo };
Q_ENUM_NS(Value)
}  // namespace NotifyKind

QColor toastFill(NotifyKind::Value kind);
QString toastIcon(NotifyKind::Value kind);

inline constexpr std::chrono::milliseconds kToastDuration{4000};
inline constexpr std::chrono::milliseconds kUndoToastDuration{8000};
inline constexpr std::chrono::milliseconds kToastAnimation{220};

class ToastOverlay;

// One shown toast: its hide timer and the slide animation's timing. Owned by its overlay.
class Toast {
 public:
  Toast(std::uint64_t id, QString text, NotifyKind::Value kind, QString actionLabel, std::function<void()> onAction,
        std::chrono::milliseconds duration, std::function<void()> onDismiss);
  ~Toast();

  std::uint64_t id() const { return id_; }
  const QString& text() const { return text_; }
  NotifyKind::Value kind() const { return kind_; }
  bool hasAction() const { return !actionLabel_.isEmpty() && onAction_ != nullptr; }
  const QString& actionLabel() const { return actionLabel_; }
  bool leaving() const { return leaving_; }
  std::chrono::milliseconds duration() const { return duration_; }

  // Starts sliding in and the hide timer.
  void start(std::function<void()> changed);
  // Cancels the timer and slides out from where the slide is now; then dismisses itself.
  void hide();
  // The first press runs the action and hides the toast; later presses do nothing.
  void pressAction();
  // Removed by a newer toast: stops at once, without its dismiss callback.
  void dispose();

 private:
  std::uint64_t id_;
  QString text_;
  NotifyKind::Value kind_;
  QString actionLabel_;
  std::function<void()> onAction_;
  std::chrono::milliseconds duration_;
  std::function<void()> onDismiss_;
  std::function<void()> changed_;
  std::unique_ptr<ClockTimer> hideTimer_;
  std::unique_ptr<ClockTimer> exitTimer_;
  std::int64_t enteredAtMillis_ = 0;
  bool leaving_ = false;
  bool actionUsed_ = false;
  bool disposed_ = false;
};

// The window's toast layer: the outermost overlay, so a toast outlives the dialog or page that
// asked for it. Only one toast is visible in a window; a new one replaces the shown one (the slot
// is kept on the window, in its WindowScreens).
class ToastOverlay : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool hasToast READ hasToast NOTIFY toastChanged)
  Q_PROPERTY(int serial READ serial NOTIFY toastChanged)
  Q_PROPERTY(QString text READ text NOTIFY toastChanged)
  Q_PROPERTY(int kind READ kind NOTIFY toastChanged)
  Q_PROPERTY(QColor fill READ fill NOTIFY toastChanged)
  Q_PROPERTY(QString icon READ icon NOTIFY toastChanged)
  Q_PROPERTY(QString actionLabel READ actionLabel NOTIFY toastChanged)
  Q_PROPERTY(bool leaving READ leaving NOTIFY toastChanged)
  Q_PROPERTY(int animationMillis READ animationMillis CONSTANT)

 public:
  explicit ToastOverlay(QQuickItem* parent = nullptr);
  ~ToastOverlay() override;

  // The root overlay of the window that shows `item`, or none.
  static ToastOverlay* of(const QQuickItem* item);
  // Shows one toast on `overlay`; nothing happens when it is absent or gone.
  static void showOn(ToastOverlay* overlay, const QString& text, NotifyKind::Value kind,
                     std::chrono::milliseconds duration = kToastDuration, const QString& actionLabel = {},
                     std::function<void()> onAction = {});

  bool hasToast() const { return current_ != nullptr; }
  int serial() const { return serial_; }
  QString text() const { return current_ ? current_->text() : QString(); }
  int kind() const { return current_ ? current_->kind() : NotifyKind::Info; }
  QColor fill() const { return toastFill(NotifyKind::Value(kind())); }
  QString icon() const { return toastIcon(NotifyKind::Value(kind())); }
  QString actionLabel() const { return current_ && current_->hasAction() ? current_->actionLabel() : QString(); }
  bool leaving() const { return current_ && current_->leaving(); }
  static int animationMillis() { return int(kToastAnimation.count()); }
  const Toast* current() const { return current_.get(); }

  Q_INVOKABLE void tap();
  Q_INVOKABLE void pressAction();
  Q_INVOKABLE void showError(const QString& text) { showOn(this, text, NotifyKind::Error); }
  Q_INVOKABLE void showSuccess(const QString& text) { showOn(this, text, NotifyKind::Success); }
  Q_INVOKABLE void showInfo(const QString& text) { showOn(this, text, NotifyKind::Info); }

 Q_SIGNALS:
  void toastChanged();

 protected:
  void itemChange(ItemChange change, const ItemChangeData& value) override;

 private:
  void insert(std::unique_ptr<Toast> toast);
  void removeIf(std::uint64_t id);
  void retire(std::unique_ptr<Toast> toast);
  void dropRetired();

  std::unique_ptr<Toast> current_;
  // Toasts taken down but possibly still running (their action, timer or press is on the stack):
  // destroyed from the event loop, after the call that retired them has returned.
  std::vector<std::unique_ptr<Toast>> retired_;
  bool dropPosted_ = false;
  int serial_ = 0;
  std::uint64_t lastToastId_ = 0;  // ids of the toasts shown here
  QPointer<QObject> screens_;       // the WindowScreens of the window it joined
};

// Toasts from a screen: each finds the root overlay of the item's window.
void showAppError(const QQuickItem* context, const QString& text);
void showAppSuccess(const QQuickItem* context, const QString& text);
void showAppInfo(const QQuickItem* context, const QString& text);
void showAppUndo(const QQuickItem* context, const QString& text, std::function<void()> onUndo);

// Runs user actions and shows what comes of them. Cheap, owns nothing: make one where needed.
class AppNotifier {
 public:
  explicit AppNotifier(ToastOverlay* overlay = nullptr) : overlay_(overlay) {}
  static AppNotifier forItem(const QQuickItem* context) { return AppNotifier(ToastOverlay::of(context)); }

  using Work = std::function<QCoro::Task<void>()>;

  // The one step every user action runs through: a failure is reported (unless `reported`)
  // with the context "action failed: " + failureText and shown as an error toast in friendly
  // words; a success shows `success` when given. Gives whether the work completed; never throws.
  QCoro::Task<bool> run(Work work, QString failureText, std::optional<QString> success = std::nullopt,
                        bool reported = false) const;

  void error(const QString& text) const { ToastOverlay::showOn(overlay_, text, NotifyKind::Error); }
  void success(const QString& text) const { ToastOverlay::showOn(overlay_, text, NotifyKind::Success); }
  void info(const QString& text) const { ToastOverlay::showOn(overlay_, text, NotifyKind::Info); }

  ToastOverlay* overlay() const { return overlay_; }

  // For code below the screens that only reports failures.
  operator ErrorNotice() const {
    return ErrorNotice([overlay = overlay_](const QString& text) { ToastOverlay::showOn(overlay, text, NotifyKind::Error); });
  }

 private:
  QPointer<ToastOverlay> overlay_;
};

// An AppNotifier on the root overlay of `context`, running `work` once.
QCoro::Task<bool> runAndReport(const QQuickItem* context, AppNotifier::Work work, QString failureText,
                               std::optional<QString> success = std::nullopt);

}  // namespace quorvel

/*
 * Opens a QML dialog over a window and suspends the caller until the dialog is answered or goes
 * away. The public functions differ only in how the file is named and whether a tap outside closes
 * it; openDialog does the work. The dialog gets a DialogResult to answer through, and that
 * object's finished signal resumes the coroutine. While open, the dialog is listed in its window's
 * WindowScreens, where openDialogOf looks it up.
 */
#include "shared/widgets/app_dialog.h"

#include "shared/widgets/window_screens.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <qcoro/qcorosignal.h>

namespace quorvel {
namespace {

constexpr double kNarrowWindow = 600;
constexpr double kWideFrame = 420;

// The parameters are taken by value because the coroutine outlives the call that started it.
QCoro::Task<std::optional<QVariant>> openDialog(QPointer<QQuickItem> context, QUrl file,
                                                QVariantMap properties, DialogDismiss dismiss) {
  if (!context || !context->window()) co_return std::nullopt;
  QQmlEngine* engine = qmlEngine(context);
  if (!engine) co_return std::nullopt;
  QPointer<QQuickWindow> window = context->window();

  QQmlComponent component(engine, file);
  // Qt 6.4 crashes creating from a component that failed to load (a file not in that module).
  if (component.isError()) {
    qWarning().noquote() << component.errorString();
    co_return std::nullopt;
  }
  // Lives in the coroutine's frame; the dialog only borrows a pointer to it.
  DialogResult result;
  properties.insert(QStringLiteral("result"), QVariant::fromValue(&result));
  properties.insert(QStringLiteral("closeOnTapOutside"), dismiss == DialogDismiss::tapOutside);
  properties.insert(QStringLiteral("parent"), QVariant::fromValue(window->contentItem()));
  QPointer<QObject> dialog = component.createWithInitialProperties(properties, qmlContext(context));
  if (!dialog) {
    qWarning().noquote() << component.errorString();
    co_return std::nullopt;
  }
  // A dialog torn down with its window answers nothing.
  QObject::connect(dialog, &QObject::destroyed, &result, &DialogResult::dismiss);
  dialog->setParent(window);  // goes with its window; the wait below then ends with no answer
  QPointer<WindowScreens> screens = &WindowScreens::of(*window);
  screens->dialogs.append(dialog);
  QMetaObject::invokeMethod(dialog, "open");

  // The dialog may already have answered while opening; its signal would then be past and the wait
  // would not end.
  if (!result.done()) co_await qCoro(&result, &DialogResult::finished);

  // The window and its screens may have gone during the wait, hence the guarded pointers.
  if (screens) screens->dialogs.removeAll(dialog);
  if (dialog) {
    QObject::disconnect(dialog, &QObject::destroyed, &result, &DialogResult::dismiss);
    QMetaObject::invokeMethod(dialog, "close");
    dialog->deleteLater();
  }
  co_return result.value();
}

}  // namespace

bool dialogFullScreenOn(double windowWidth, double frameWidth) {
  // A frame of 480 in a window of 500 fills the screen; a frame of 420 there does not, nor does
  // any frame in a window of 600.
  return windowWidth < kNarrowWindow && frameWidth > kWideFrame;
}

void DialogResult::close(const QVariant& value) {
  if (done_) return;
  // The answer is complete before the signal, as the listener it wakes reads it. Even an invalid
  // QVariant counts as a value here, unlike dismiss, which leaves value_ empty.
  done_ = true;
  value_ = value;
  Q_EMIT finished();
}

void DialogResult::dismiss() {
  if (done_) return;
  done_ = true;
  Q_EMIT finished();
}

QCoro::Task<std::optional<QVariant>> showAppDialog(QPointer<QQuickItem> context, QmlFile dialog,
                                                   QVariantMap properties) {
  return openDialog(std::move(context), dialog.url(), std::move(properties), DialogDismiss::buttonsOnly);
}

QCoro::Task<std::optional<QVariant>> showAppDialog(QPointer<QQuickItem> context, QUrl dialog,
                                                   QVariantMap properties) {
  return openDialog(std::move(context), std::move(dialog), std::move(properties), DialogDismiss::buttonsOnly);
}

QCoro::Task<std::optional<QVariant>> showAppNotice(QPointer<QQuickItem> context, QmlFile dialog,
                                                   QVariantMap properties) {
  return openDialog(std::move(context), dialog.url(), std::move(properties), DialogDismiss::tapOutside);
}

QObject* openDialogOf(const QQuickItem* context) {
  const WindowScreens* screens = context ? WindowScreens::find(context->window()) : nullptr;
  if (!screens) return nullptr;
  const auto& dialogs = screens->dialogs;
  // Newest first: with one dialog opened over another, the upper one is found. Entries already
  // destroyed are skipped.
  for (auto it = dialogs.rbegin(); it != dialogs.rend(); ++it)
    if (*it) return *it;
  return nullptr;
}

}  // namespace quorvel

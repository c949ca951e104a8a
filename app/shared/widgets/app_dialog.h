#pragma once

#include "shared/widgets/qml_file.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

namespace quorvel {

// A dialog ignores a tap outside it for this long after opening: a double click on the button
// that opened it would otherwise close it with its second click, unseen.
inline constexpr std::chrono::milliseconds kDialogSettle{500};

// The window narrower than 600 and the frame wider than 420 (strictly): the dialog becomes a
// full-screen page.
bool dialogFullScreenOn(double windowWidth, double frameWidth);

// The handle a dialog closes itself through; C++ awaits it. Closing it a second time does
// nothing, so a late button press cannot change an answer already given.
class DialogResult : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by showAppDialog")
  Q_PROPERTY(bool done READ done NOTIFY finished)

 public:
  explicit DialogResult(QObject* parent = nullptr) : QObject(parent) {}

  bool done() const { return done_; }
  const std::optional<QVariant>& value() const { return value_; }

  Q_INVOKABLE void close(const QVariant& value);
  // Closed without a result (Cancel, the back key, a tap outside where allowed).
  Q_INVOKABLE void dismiss();

 Q_SIGNALS:
  void finished();

 private:
  bool done_ = false;
  std::optional<QVariant> value_;
};

enum class DialogDismiss { buttonsOnly, tapOutside };

// Opens the QML dialog `dialog` (a file whose root is an AppDialogFrame) over the window of
// `context` with the given properties and waits until it closes. Gives the value it was closed
// with, or none. Without a window nothing opens and the result is none.
QCoro::Task<std::optional<QVariant>> showAppDialog(QPointer<QQuickItem> context, QmlFile dialog,
                                                   QVariantMap properties);
// The same for a dialog handed in by its file's URL, by a screen above the module that has it.
QCoro::Task<std::optional<QVariant>> showAppDialog(QPointer<QQuickItem> context, QUrl dialog,
                                                   QVariantMap properties);
// The same, but a tap on the dimmed background closes it without a result.
QCoro::Task<std::optional<QVariant>> showAppNotice(QPointer<QQuickItem> context, QmlFile dialog,
                                                   QVariantMap properties);

// The dialog that is open right now in the window of `context` (tests drive dialogs with it).
QObject* openDialogOf(const QQuickItem* context);

}  // namespace quorvel

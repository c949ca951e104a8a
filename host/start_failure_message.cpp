/*
 * Reports a failed start on stderr first, then in a modal window, and returns once that window is
 * gone. Outside Windows a QGuiApplication must already exist, but its event loop need not be
 * running.
 */
#include "start_failure_message.h"

#include <QEventLoop>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

#include <cstdio>
#include <memory>

#ifdef _WIN32
#include <windows.h>
#endif

namespace quorvel::host {

#ifdef _WIN32

void showStartFailure(const QString& caption, const QString& text) {
  std::fprintf(stderr, "%s\n", qPrintable(text));
  MessageBoxW(nullptr, reinterpret_cast<LPCWSTR>(text.utf16()), reinterpret_cast<LPCWSTR>(caption.utf16()),
              MB_OK | MB_ICONERROR);
}

#else

void showStartFailure(const QString& caption, const QString& text) {
  std::fprintf(stderr, "%s\n", qPrintable(text));
  // No native message box here: a small modal window of the toolkit the host already loads.
  QQmlEngine engine;
  QQmlComponent component(&engine);
  component.setData(R"(
    import QtQuick
    import QtQuick.Controls.Basic
    Window {
      property string message
      width: 420; height: 150; visible: true
      modality: Qt.ApplicationModal
      flags: Qt.Dialog
      Text {
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 20 }
        text: parent.message; wrapMode: Text.Wrap; textFormat: Text.PlainText; font.pixelSize: 15
      }
      Button { anchors { right: parent.right; bottom: parent.bottom; margins: 16 } text: "OK"; onClicked: parent.close() }
    }
  )", QUrl());
  // Declared after the engine, so the window is destroyed before the engine it came from.
  std::unique_ptr<QObject> object(component.createWithInitialProperties({{QStringLiteral("message"), text}}));
  auto* window = qobject_cast<QQuickWindow*>(object.get());
  // If the component could not be built there is no window to wait for; the text is already on
  // stderr.
  if (!window) return;
  window->setTitle(caption);
  // A local loop keeps this call waiting until the window is hidden; without it the window would
  // be destroyed at once on return.
  QEventLoop loop;
  QObject::connect(window, &QWindow::visibleChanged, &loop, [&loop](bool visible) {
    if (!visible) loop.quit();
  });
  loop.exec();
}

#endif

}  // namespace quorvel::host

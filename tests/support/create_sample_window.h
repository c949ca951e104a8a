#pragma once

// A kit test's window: the sample window of a QML body made in the test's own engine.

#include "support/sample_window.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QUrl>
#include <gtest/gtest.h>

#include <memory>

namespace quorvel::testing {

// The sample window of `body` made in `engine`, which is given the app's modules; null, with the
// engine's error as a test failure, when it cannot be made. `name` names its file in messages.
inline std::unique_ptr<QQuickWindow> createSampleWindow(QQmlEngine& engine, int width, int height, const char* body,
                                                        const char* name) {
  engine.addImportPath(QStringLiteral("qrc:/"));
  QQmlComponent component(&engine);
  component.setData(sampleWindowQml(width, height, body).toUtf8(),
                    QUrl(QStringLiteral("file:///%1.qml").arg(QLatin1String(name))));
  std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow*>(component.create()));
  if (!window) ADD_FAILURE() << component.errorString().toStdString();
  return window;
}

}  // namespace quorvel::testing

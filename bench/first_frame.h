#pragma once

// A screen's first frame, offscreen at 1280x720, over a small and a large restaurant: the window
// made, the screen completed over the restaurant's container and the frame drawn, interleaved.

#include "interleaved.h"

#include "core/providers/provider_container.h"
#include "shared/widgets/provider_scope.h"

#include <QCoreApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace bench {

struct FrameSide {
  std::string name;
  quorvel::ProviderContainer* container;
};

// `screen` is the QML type shown; `shown` runs after the screen completes (a tab chosen).
inline void interleaveFirstFrames(const std::string& title, const QString& screen, FrameSide small, FrameSide large,
                                  double target, const std::function<void(QQuickWindow*)>& shown = {}) {
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/"));
  QQmlComponent component(&engine);
  component.setData(QStringLiteral("import QtQuick\nimport QtQuick.Controls.Basic\nimport Quorvel\n"
                                   "ApplicationWindow { width: 1280; height: 720; visible: true\n"
                                   "  %1 { anchors.fill: parent } }\n")
                        .arg(screen)
                        .toUtf8(),
                    QUrl(QStringLiteral("file:///first_frame_bench.qml")));
  std::unique_ptr<QObject> shownWindow;
  auto frameOf = [&](quorvel::ProviderContainer* container) {
    return [&, container] {
      std::unique_ptr<QObject> root(component.beginCreate(engine.rootContext()));
      auto* window = qobject_cast<QQuickWindow*>(root.get());
      quorvel::provider_scope::install(*window, [container] { return container; });
      component.completeCreate();
      if (shown) shown(window);
      const QImage frame = window->grabWindow();
      if (frame.isNull()) std::printf("no frame\n");
      shownWindow = std::move(root);
    };
  };
  const auto closeWindow = [&] {
    shownWindow.reset();
    QCoreApplication::processEvents();
  };
  interleave(title, {small.name, frameOf(small.container), closeWindow},
             {large.name, frameOf(large.container), closeWindow}, 9, 3, target);
}

}  // namespace bench

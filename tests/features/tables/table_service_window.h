#pragma once

// The window the table service's render tests show their screens and dialogs in: the sample
// window over the table service's module, its provider scope the test's container.

#include "core/providers/provider_container.h"
#include "shared/widgets/provider_scope.h"
#include "support/sample_window.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace quorvel::testing {

// The window of `body`, `width` by 720, made in `engine`; `file` names it in messages. Null, with
// the engine's error as a test failure, when it cannot be made.
inline std::unique_ptr<QObject> createTableServiceWindow(QQmlEngine& engine, int width, const char* body, const QString& file,
                                                         ProviderContainer* container) {
  engine.addImportPath(QStringLiteral("qrc:/"));
  QQmlComponent component(&engine);
  component.setData(sampleWindowQml(width, 720, body, {QStringLiteral("Quorvel.TableService")}).toUtf8(),
                    QUrl(QStringLiteral("file:///tables/") + file));
  std::unique_ptr<QObject> root(component.beginCreate(engine.rootContext()));
  auto* window = qobject_cast<QQuickWindow*>(root.get());
  if (!window) {
    ADD_FAILURE() << component.errorString().toStdString();
    return nullptr;
  }
  provider_scope::install(*window, [container] { return container; });
  component.completeCreate();
  return root;
}

}  // namespace quorvel::testing

/*
 * Builds a window around the app shell from QML text and lets tests find and press items in it.
 * ShellWindow::open() creates the objects, installs the container on the window and only then
 * completes them, so the scope is there when they finish loading. After that, shellModel() fetches
 * the model, while findNamed() and press() go by objectName. Router and container stay the
 * caller's and must outlive `root`.
 */
#pragma once

// The app shell in a real offscreen window over a test's container and router, and the small
// moves the render tests make in it.

#include "core/providers/providers.h"
#include "core/routes/app_routes.h"
#include "features/shell/presentation/app_shell_model.h"
#include "shared/widgets/provider_scope.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace quorvel::testing {

// Searches depth first and returns the first match, so with duplicate names the earlier branch
// wins. It follows the visual children, not QObject ownership.
inline QQuickItem* findNamed(QQuickItem* item, const QString& name) {
  if (!item) return nullptr;
  if (item->objectName() == name) return item;
  for (QQuickItem* child : item->childItems()) {
    if (QQuickItem* found = findNamed(child, name)) return found;
  }
  return nullptr;
}

inline void press(QQuickWindow& window, const char* name) {
  auto* item = findNamed(window.contentItem(), QString::fromUtf8(name));
  ASSERT_NE(item, nullptr) << name;
  // Emits the signal by name, with no mouse event, so the item's position and whatever covers it
  // play no part.
  QMetaObject::invokeMethod(item, "clicked");
}

struct ShellWindow {
  // Declared before `root` so that it is destroyed after the objects it made.
  QQmlEngine engine;
  std::unique_ptr<QObject> root;
  // Points into `root`, so it must not be used after `root` is reset.
  QQuickWindow* window = nullptr;
  AppShellModel* shell = nullptr;

  // Opens `width` by `height`, the route's page the dashboard when `dashboard`, else none.
  void open(AppRouter& router, ProviderContainer& container, int width, const QString& name, bool dashboard,
            int height = 720) {
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.rootContext()->setContextProperty(QStringLiteral("testRouter"), &router);
    QQmlComponent component(&engine);
    // Each arg() fills the lowest number left, so the calls go width, page, height, although %3
    // stands before %2 in the text.
    component.setData(QStringLiteral("import QtQuick\nimport QtQuick.Controls.Basic\nimport Quorvel.Kit\nimport Quorvel.Dashboard\nimport Quorvel\n"
                                     "ApplicationWindow {\n id: win; width: %1; height: %3; visible: true\n"
                                     " color: AppTheme.pageBackground; font: AppTheme.bodyFont\n"
                                     " AppShellView { objectName: 'shell'; anchors.fill: parent; router: testRouter\n"
                                     "  page: %2 }\n"
                                     " Component { id: dashboardPage; DashboardScreen {} }\n"
                                     " AppToastLayer {}\n}\n")
                          .arg(width)
                          .arg(dashboard ? QStringLiteral("dashboardPage") : QStringLiteral("null"))
                          .arg(height)
                          .toUtf8(),
                      QUrl(QStringLiteral("file:///shell/%1.qml").arg(name)));
    root.reset(component.beginCreate(engine.rootContext()));
    ASSERT_TRUE(root) << component.errorString().toStdString();
    window = qobject_cast<QQuickWindow*>(root.get());
    ASSERT_NE(window, nullptr);
    ProviderContainer* scope = &container;
    provider_scope::install(*window, [scope] { return scope; });
    component.completeCreate();
  }

  // The shell's model, once the view has been made.
  AppShellModel* shellModel() {
    // Null at any step gives null, so a caller has to check the result.
    auto* shellItem = root ? root->findChild<QQuickItem*>(QStringLiteral("shell")) : nullptr;
    shell = shellItem ? shellItem->findChild<AppShellModel*>() : nullptr;
    return shell;
  }
  QQuickItem* named(const char* name) const { return findNamed(window->contentItem(), QString::fromUtf8(name)); }
};

}  // namespace quorvel::testing

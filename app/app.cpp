#include "app.h"

#include "core/config/app_startup.h"
#include "core/config/app_wrapper.h"
#include "core/theme/app_fonts.h"
#include "features/printing/receipts/receipt_fonts.h"
#include "shared/widgets/provider_scope.h"
#include "shared/widgets/qml_file.h"

#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QUrl>

namespace quorvel {

void loadRootView(QQmlApplicationEngine& engine, AppStartup* startup, const QString& refusal) {
  // Every font is in the database before the window draws: none is added under a live scene graph.
  installAppFonts();
  installReceiptFonts();
  engine.addImportPath(QStringLiteral("qrc:/"));
  engine.setInitialProperties({{QStringLiteral("startup"), QVariant::fromValue(startup)},
                               {QStringLiteral("refusal"), refusal}});
  engine.load(QmlFile{QStringLiteral("Quorvel"), QStringLiteral("RootView")}.url());
  // The kit's items read the app wrapper's current container, once start-up has made it.
  const QList<QObject*> roots = engine.rootObjects();
  auto* window = roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(roots.last());
  if (!window) return;
  if (startup) {
    // The app's view replaces the start-up screen once the window has drawn that screen, on a
    // later turn of the event loop, so that the first frame needs only the start-up screen and
    // the kit. A window not shown by the next turn (a test's) draws nothing to wait for.
    const auto drawn = [window] { window->setProperty("startScreenDrawn", true); };
    QObject::connect(window, &QQuickWindow::frameSwapped, window, drawn,
                     Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    QMetaObject::invokeMethod(
        window, [window, drawn] { if (!window->isVisible()) drawn(); }, Qt::QueuedConnection);
  }
  QPointer<AppStartup> owner(startup);
  provider_scope::install(*window, [owner]() -> ProviderContainer* {
    AppWrapper* wrapper = owner ? owner->wrapper() : nullptr;
    return wrapper ? wrapper->container() : nullptr;
  });
}

}  // namespace quorvel

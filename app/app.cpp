#include "app.h"

#include "core/config/app_startup.h"

#include <QQmlApplicationEngine>
#include <QUrl>

namespace quorvel {

void loadRootView(QQmlApplicationEngine& engine, AppStartup* startup, const QString& refusal) {
  engine.addImportPath(QStringLiteral("qrc:/"));
  engine.setInitialProperties({{QStringLiteral("startup"), QVariant::fromValue(startup)},
                               {QStringLiteral("refusal"), refusal}});
  engine.load(QUrl(QStringLiteral("qrc:/Quorvel/RootView.qml")));
}

}  // namespace quorvel

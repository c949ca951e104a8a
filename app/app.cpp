#include "app.h"

#include <QQmlApplicationEngine>
#include <QUrl>

namespace quorvel {

void loadRootView(QQmlApplicationEngine& engine) {
  engine.addImportPath(QStringLiteral("qrc:/"));
  engine.load(QUrl(QStringLiteral("qrc:/Quorvel/RootView.qml")));
}

}  // namespace quorvel

/*
 * Builds a QML file's resource URL, turning the module's dots into folders.
 */
#include "shared/widgets/qml_file.h"

namespace quorvel {

QUrl QmlFile::url() const {
  return QUrl(QStringLiteral("qrc:/%1/%2.qml").arg(QString(module).replace(QLatin1Char('.'), QLatin1Char('/')), type));
}

}  // namespace quorvel

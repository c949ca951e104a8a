#pragma once

#include <QString>
#include <QUrl>

namespace quorvel {

// A QML file of one of the app's modules, named by the module's URI and the file's type: the
// kit's confirmation dialog is {"Quorvel.Kit", "AppConfirmationDialog"}, which the module keeps
// at qrc:/Quorvel/Kit/AppConfirmationDialog.qml.
struct QmlFile {
  QString module;
  QString type;

  QUrl url() const;
};

}  // namespace quorvel

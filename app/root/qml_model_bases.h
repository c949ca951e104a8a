#pragma once

// The bases of the screens' view models, named to QML without a name of their own so that the
// tooling knows the properties the models inherit (`view`) and that they are plain objects. A
// model names its base with the namespace: the type registrar matches a base by the name as
// written.

#include "core/routes/app_routes.h"
#include "shared/widgets/screen_model.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

struct ScreenModelBase {
  Q_GADGET
  QML_FOREIGN(quorvel::ScreenModel)
  QML_ANONYMOUS
};

// The router is built in a library of its own, outside the module's sources.
struct AppRouterType {
  Q_GADGET
  QML_FOREIGN(quorvel::AppRouter)
  QML_NAMED_ELEMENT(AppRouter)
  QML_UNCREATABLE("The router is made once for the process")
};

}  // namespace quorvel

#pragma once

// The router, named to QML so that every screen's `router` property is typed; it is built in a
// library of its own, outside the QML modules' sources, and made once by the app.

#include "core/routes/app_routes.h"

#include <QObject>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

struct AppRouterType {
  Q_GADGET
  QML_FOREIGN(quorvel::AppRouter)
  QML_NAMED_ELEMENT(AppRouter)
  QML_UNCREATABLE("The router is made once for the process")
};

}  // namespace quorvel

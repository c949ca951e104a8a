#include <QQmlApplicationEngine>

#include "app.h"

// The app library's entry point; the host resolves it by name after loading the library.
extern "C" Q_DECL_EXPORT int quorvel_app_main(QQmlApplicationEngine* engine) {
  quorvel::loadRootView(*engine);
  return engine->rootObjects().isEmpty() ? 1 : 0;
}

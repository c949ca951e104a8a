#include <QQmlApplicationEngine>

#include "app.h"

// The app library's entry point; the host resolves it by name after loading the library and
// hands it the engine and the command-line arguments (UTF-8, without the program name), which
// the app does not read. The root view is built hidden: the host places and shows the window.
extern "C" Q_DECL_EXPORT int quorvel_app_main(QQmlApplicationEngine* engine, int argc, const char* const* argv) {
  quorvel::loadRootView(*engine);
  return engine->rootObjects().isEmpty() ? 1 : 0;
}

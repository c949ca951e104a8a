#include <QGuiApplication>
#include <gmock/gmock.h>

#include "core/theme/app_fonts.h"
#include "support/qml_warning_guard.h"
#include "support/test_storage.h"

// Every test program runs inside a GUI application on the offscreen platform, so timers,
// coroutines and screens behave as they do in the till.
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  quorvel::testing::installQmlWarningGuard();
  // The till's own fonts, so screenshots show what staff see.
  quorvel::installAppFonts();
  ::testing::InitGoogleMock(&argc, argv);
  quorvel::testing::requireTestStorage();
  return RUN_ALL_TESTS();
}

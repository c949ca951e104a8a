#pragma once

// The application a bench that draws the till's screens runs in: on the offscreen platform unless
// one is named, and with the till's own fonts, as the till and the tests run. Without them, the
// screens' texts were drawn in the till's font, which they name, while a baseline's plain texts
// fell back to the system's default font, whose glyphs cost about half as much to shape and draw.

#include "core/theme/app_fonts.h"

#include <QGuiApplication>

namespace bench {

class ScreenApplication : public QGuiApplication {
 public:
  ScreenApplication(int& argc, char** argv) : QGuiApplication(offscreenUnlessNamed(argc), argv) {
    quorvel::installAppFonts();
  }

 private:
  static int& offscreenUnlessNamed(int& argc) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return argc;
  }
};

}  // namespace bench

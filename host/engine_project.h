#pragma once

#include <QString>

#include <string>
#include <vector>

namespace quorvel::host {

// What the UI engine is started from: where the app library and its data lie, which entry point
// to run and the arguments to hand it.
struct EngineProject {
  QString dataFolder;      // absolute: the program's folder followed by "data"
  QString appLibrary;      // absolute: the data folder followed by "app.so"
  std::string entryPoint;  // empty for the app library's default entry point
  std::vector<std::string> arguments;  // UTF-8, without the program name

  static constexpr const char* defaultEntryPoint = "quorvel_app_main";
};

// The project of the data folder "data" beside the program. Paths resolve against the program's
// own folder, never the working directory, so a till started from anywhere loads its own library.
EngineProject engineProjectIn(const QString& programFolder);

}  // namespace quorvel::host

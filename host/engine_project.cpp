/*
 * Derives the engine's paths from the program's folder alone, without checking that they exist;
 * entry point and arguments stay empty.
 */
#include "engine_project.h"

#include <QDir>

namespace quorvel::host {

EngineProject engineProjectIn(const QString& programFolder) {
  const QDir program(QDir(programFolder).absolutePath());
  EngineProject project;
  project.dataFolder = QDir::cleanPath(program.filePath(QStringLiteral("data")));
  project.appLibrary = QDir(project.dataFolder).filePath(QStringLiteral("app.so"));
  return project;
}

}  // namespace quorvel::host

/*
 * Picks the artefact folder, treating an empty variable as unset, and creates its path before
 * returning it.
 */
#include "support/test_paths.h"

#include <QDir>

namespace quorvel::testing {

QString testOutputDir() {
  QString dir = qEnvironmentVariable("QUORVEL_TEST_OUTPUT");
  if (dir.isEmpty()) dir = QDir::temp().filePath(QStringLiteral("quorvel-test-output"));
  QDir().mkpath(dir);
  return dir;
}

}  // namespace quorvel::testing

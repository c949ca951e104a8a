#pragma once

#include <QString>
#include <QTemporaryDir>

namespace quorvel::testing {

// Folder for artefacts a test leaves to look at (screenshots): $QUORVEL_TEST_OUTPUT or the temp folder.
QString testOutputDir();

}  // namespace quorvel::testing

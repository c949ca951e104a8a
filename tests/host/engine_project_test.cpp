/*
 * Checks that the engine's data folder and app library are derived from the folder passed in,
 * whatever the working directory is.
 */
#include "engine_project.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(EngineProject, ResolvesAgainstTheProgramsFolderNotTheWorkingDirectory) {
  QTemporaryDir elsewhere;
  const QString previous = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
  const auto project = quorvel::host::engineProjectIn(QStringLiteral("/opt/quorvel/bin"));
  // Put back before the checks, because the working directory belongs to the whole process and
  // later tests share it.
  QDir::setCurrent(previous);
  EXPECT_EQ(project.dataFolder, QStringLiteral("/opt/quorvel/bin/data"));
  EXPECT_EQ(project.appLibrary, QStringLiteral("/opt/quorvel/bin/data/app.so"));
  EXPECT_TRUE(project.entryPoint.empty());
  EXPECT_TRUE(project.arguments.empty());
}

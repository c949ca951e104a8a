#include "core/platform/folder_roots.h"

#include "core/providers/process_state.h"

#include <QDir>
#include <QStandardPaths>
#include <gtest/gtest.h>

using quorvel::FolderRoots;

TEST(FolderRoots, ThePlatformsFoldersUnlessGivenOthers) {
  const FolderRoots platform;
  EXPECT_TRUE(QDir::isAbsolutePath(platform.documents()));
  EXPECT_TRUE(QDir::isAbsolutePath(platform.applicationSupport()));
  EXPECT_EQ(platform.documents(),
            QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)));

  // Relative paths are made absolute and cleaned, so callers can join names to them safely.
  const FolderRoots given(QStringLiteral("a/../docs/"), QStringLiteral("support"));
  EXPECT_EQ(given.documents(), QDir::current().absoluteFilePath(QStringLiteral("docs")));
  EXPECT_EQ(given.applicationSupport(), QDir::current().absoluteFilePath(QStringLiteral("support")));

  // A process state has the platform's until it is given its own.
  quorvel::ProcessState process;
  EXPECT_EQ(process.part<FolderRoots>().documents(), platform.documents());
  process.part<FolderRoots>() = given;
  EXPECT_EQ(process.part<FolderRoots>().applicationSupport(), given.applicationSupport());
}

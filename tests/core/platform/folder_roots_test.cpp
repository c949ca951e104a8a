#include "core/platform/folder_roots.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using quorvel::FolderRoots;
using quorvel::ScopedFolderRoots;

TEST(FolderRoots, ScopedOverridesNestAndRestore) {
  const QString realDocuments = FolderRoots::documents();
  const QString realSupport = FolderRoots::applicationSupport();
  EXPECT_TRUE(QDir::isAbsolutePath(realDocuments));
  EXPECT_TRUE(QDir::isAbsolutePath(realSupport));
  {
    ScopedFolderRoots outer;
    EXPECT_EQ(FolderRoots::documents(), outer.documents());
    EXPECT_EQ(FolderRoots::applicationSupport(), outer.applicationSupport());
    EXPECT_NE(outer.documents(), realDocuments);
    EXPECT_TRUE(QFileInfo(outer.documents()).isDir());
    EXPECT_TRUE(QFileInfo(outer.applicationSupport()).isDir());
    {
      // Relative paths are made absolute and cleaned, so callers can join names to them safely.
      ScopedFolderRoots inner(QStringLiteral("a/../docs/"), QStringLiteral("support"));
      EXPECT_EQ(FolderRoots::documents(), QDir::current().absoluteFilePath(QStringLiteral("docs")));
      EXPECT_EQ(FolderRoots::applicationSupport(), QDir::current().absoluteFilePath(QStringLiteral("support")));
    }
    EXPECT_EQ(FolderRoots::documents(), outer.documents());
  }
  EXPECT_EQ(FolderRoots::documents(), realDocuments);
  EXPECT_EQ(FolderRoots::applicationSupport(), realSupport);
}

TEST(FolderRoots, TemporaryRootsAreRemovedAfterTheScope) {
  QString base;
  {
    ScopedFolderRoots roots;
    base = QFileInfo(roots.documents()).path();
    QFile file(QDir(roots.documents()).filePath(QStringLiteral("x.csv")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  EXPECT_FALSE(QFileInfo::exists(base));
}

#pragma once

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <string>

namespace quorvel::testing {

// Compares a stable model output with its golden file, so a change shows as gtest's line diff.
// QUORVEL_WRITE_GOLDEN=1 rewrites the file from `text` first; review the diff before committing.
inline void expectMatchesGolden(const std::string& text, const QString& path) {
  QFile golden(path);
  if (qEnvironmentVariableIsSet("QUORVEL_WRITE_GOLDEN")) {
    ASSERT_TRUE(golden.open(QIODevice::WriteOnly)) << "cannot write " << path.toStdString();
    golden.write(QByteArray::fromStdString(text));
    golden.close();
  }
  ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << "golden file missing: " << path.toStdString();
  EXPECT_EQ(text, golden.readAll().toStdString()) << "differs from " << path.toStdString();
}

}  // namespace quorvel::testing

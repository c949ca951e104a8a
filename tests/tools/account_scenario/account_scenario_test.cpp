// Runs the account scenario program on a fresh folder and checks each step's line.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorvel::testing {
namespace {

TEST(AccountScenario, RegistrationVerificationSignInAndAStaffRefusal) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  QProcess process;
  process.start(QStringLiteral(QUORVEL_ACCOUNT_SCENARIO), {folder.path()});
  // The program has five timed waits of up to 20 seconds, about 100 seconds together, so a stuck
  // wait can end with its own message well before this limit of 180.
  ASSERT_TRUE(process.waitForFinished(180'000));
  const QString errors = QString::fromUtf8(process.readAllStandardError());
  // An exit code means something only after a normal exit, so the status is checked first. Both
  // checks show the program's error output on failure.
  ASSERT_EQ(process.exitStatus(), QProcess::NormalExit) << errors.toStdString();
  ASSERT_EQ(process.exitCode(), 0) << errors.toStdString();

  const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  // Compares the whole list, so a missing, extra or reordered line fails too.
  EXPECT_EQ(lines, (QStringList{
                       QStringLiteral("standing after registration: unverified"),
                       QStringLiteral("standing after verification: working"),
                       QStringLiteral("wrong-password sign-in: Incorrect email or password."),
                       QStringLiteral("staff menu edit: You can't change the menu. Ask the owner for the \"Edit the "
                                      "menu\" permission."),
                   }));
  EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("cloud.sqlite"))));
}

}  // namespace
}  // namespace quorvel::testing

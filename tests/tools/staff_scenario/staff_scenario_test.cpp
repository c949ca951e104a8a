// Runs the staff scenario program on a fresh folder and checks each step's line.
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorvel::testing {
namespace {

// Passing only the folder selects the scenario's file-backed cloud, so the run needs no server.
TEST(StaffScenario, TheOwnerInvitesAndTheNewMemberJoinsConfirmsAndIsApproved) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  QProcess process;
  process.start(QStringLiteral(QUORVEL_STAFF_SCENARIO), {folder.path()});
  ASSERT_TRUE(process.waitForFinished(180'000));
  const QString errors = QString::fromUtf8(process.readAllStandardError());
  // The exit code means something only after a normal exit, so the status is checked first. Both
  // show the program's error output on failure.
  ASSERT_EQ(process.exitStatus(), QProcess::NormalExit) << errors.toStdString();
  ASSERT_EQ(process.exitCode(), 0) << errors.toStdString();

  const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  // The count must hold before lines[0] and lines[1] are read.
  ASSERT_EQ(lines.size(), 6) << lines.join(QLatin1Char('|')).toStdString();
  // Both codes are matched by pattern, not by value. The invite pattern excludes I, O, 0 and 1:
  // "K7MPQ2XZ" fits, "K7MPO2XZ" doesn't.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^join code: QRV-CC-[1-9][0-9]{3}$")).match(lines[0]).hasMatch())
      << lines[0].toStdString();
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^invite code: [A-HJ-NP-Z2-9]{8}$")).match(lines[1]).hasMatch())
      << lines[1].toStdString();
  // The remaining four lines are compared whole and in order, so a skipped or swapped step fails.
  EXPECT_EQ(lines.mid(2), (QStringList{
                              QStringLiteral("joined Corner Cafe: unverified"),
                              QStringLiteral("after confirming the mail: awaitingApproval"),
                              QStringLiteral("after approval: working"),
                              QStringLiteral("second join: Invite code is invalid or has expired."),
                          }));
  EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("cloud.sqlite"))));
}

}  // namespace
}  // namespace quorvel::testing

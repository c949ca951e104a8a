/*
 * Checks that one copy of the program runs per data folder and that a second copy hands over to
 * the first. A guard claims the lock in a temporary runtime folder, then an activation server
 * listens on the channel name that the guard gives. Some tests start the real program against that
 * folder; others use several guards in this process. The server answers from this process's event
 * loop, so the tests keep events running while they wait.
 */
#include "activation_channel.h"
#include "host_main.h"
#include "single_instance_guard.h"
#include "start_failure_message.h"
#include "till_window.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

using quorvel::host::ActivationServer;
using quorvel::host::SingleInstanceGuard;

namespace {

using Claim = SingleInstanceGuard::Claim;

// Runs the event loop in slices of up to 20 ms until the condition holds or the time is up. The
// condition is evaluated once more at the end, so a result that arrives in the last slice still
// counts.
bool spinUntil(const std::function<bool()>& done, int ms = 20000) {
  QDeadlineTimer deadline(ms);
  while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

// Starts the real program as a second copy sharing `runtimeFolder`, and waits for its exit code;
// what it wrote to the terminal goes to `said`.
int runSecondCopy(const QString& runtimeFolder, QString* said = nullptr) {
  QProcess process;
  auto environment = QProcessEnvironment::systemEnvironment();
  // The child must look in the test's folder. With the session's own runtime folder it wouldn't
  // meet the guard that the test holds.
  environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder);
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  process.setProcessEnvironment(environment);
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(QStringLiteral(QUORVEL_HOST_PROGRAM), {});
  // The callers expect 0, so a negative result fails them and tells what went wrong: -1 the
  // program didn't start, -2 it ran past the time limit, -3 it crashed.
  if (!process.waitForStarted()) return -1;
  // Keep this process's event loop turning: the first copy answers from it.
  if (!spinUntil([&] { return process.state() == QProcess::NotRunning; })) {
    process.kill();
    // The kill takes effect with a delay, so wait for the end before the process object is
    // destroyed.
    process.waitForFinished();
    return -2;
  }
  const QString output = QString::fromLocal8Bit(process.readAll());
  std::fputs(qPrintable(output), stderr);
  if (said) *said = output;
  return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -3;
}

}  // namespace

TEST(SingleInstance, SecondCopyExitsWithZeroAndBringsTheFirstWindowForward) {
  // Declared before the guard, so the folder is removed only after the guard is gone.
  QTemporaryDir runtime;
  SingleInstanceGuard guard(runtime.path());
  ASSERT_EQ(guard.claim(), Claim::acquired);

  quorvel::host::TillWindow window(quorvel::host::engineProjectIn(QCoreApplication::applicationDirPath()));
  ASSERT_TRUE(window.open(QStringLiteral("Quorvel"), QPoint(10, 10), QSize(1280, 720)));
  int activations = 0;
  ActivationServer server([&] {
    ++activations;
    window.raise();
  });
  ASSERT_TRUE(server.listen(guard.activationChannel()));
  // Minimised first, so that the checks at the end can tell whether the activation really restored
  // the window.
  window.window()->showMinimized();
  // A window state can change late. Events run here for up to 2 seconds so that the minimising
  // doesn't arrive after the raise and undo it.
  spinUntil([&] { return bool(window.window()->windowStates() & Qt::WindowMinimized); }, 2000);

  QString said;
  EXPECT_EQ(runSecondCopy(runtime.path(), &said), 0);
  // Not a silent exit: the terminal says why nothing new opened.
  EXPECT_TRUE(said.contains(quorvel::host::alreadyRunningText(true, guard.dataFolder()))) << said.toStdString();
  // The child may exit before this process has handled its message, so the activation is waited
  // for separately.
  ASSERT_TRUE(spinUntil([&] { return activations > 0; }, 5000));
  EXPECT_EQ(activations, 1);
  EXPECT_FALSE(window.window()->windowStates() & Qt::WindowMinimized);
  EXPECT_TRUE(window.window()->isVisible());
}

TEST(SingleInstance, SecondCopyExitsWithZeroWhenTheFirstHasNoWindowYet) {
  QTemporaryDir runtime;
  SingleInstanceGuard guard(runtime.path());
  ASSERT_EQ(guard.claim(), Claim::acquired);
  // No activation channel is listening: the second copy must neither wait long nor start.
  QString said;
  EXPECT_EQ(runSecondCopy(runtime.path(), &said), 0);
  // The first argument is false because no running copy answers here; the test above passes true.
  EXPECT_TRUE(said.contains(quorvel::host::alreadyRunningText(false, guard.dataFolder()))) << said.toStdString();
}

TEST(SingleInstance, AGuardThatCantBeMadeShowsTheMessageAndExitsWithOne) {
  QTemporaryDir runtime;
  QFile blocker(runtime.filePath(QStringLiteral("not-a-folder")));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  // The parent of this path is an ordinary file, so no folder can be made there and the claim has
  // to fail.
  SingleInstanceGuard guard(blocker.fileName() + QStringLiteral("/inside"));
  QStringList shown;
  const auto exit = quorvel::host::settleSingleInstance(
      guard, [&](const QString& caption, const QString& text) { shown << caption << text; });
  // The value is the exit code to end with: 1 after a failure, while a lock held by another copy
  // gives 0 in the next test.
  EXPECT_EQ(exit, std::optional<int>(1));
  EXPECT_EQ(shown, (QStringList{QStringLiteral("Quorvel"),
                                QStringLiteral("Couldn't start Quorvel. Restart the computer and try again.")}));
}

TEST(SingleInstance, OnlyOneHolderAtATimeAndALockLeftByACrashIsTakenOver) {
  QTemporaryDir runtime;
  {
    SingleInstanceGuard first(runtime.path());
    SingleInstanceGuard second(runtime.path());
    ASSERT_EQ(first.claim(), Claim::acquired);
    EXPECT_EQ(second.claim(), Claim::heldElsewhere);
    // A lock held elsewhere is a normal outcome, so the failure message must stay unshown.
    bool shown = false;
    EXPECT_EQ(quorvel::host::settleSingleInstance(second, [&](const QString&, const QString&) { shown = true; }),
              std::optional<int>(0));
    EXPECT_FALSE(shown);
  }
  // A copy that crashed leaves its lock file behind; the process it names is gone.
  QProcess gone;
  gone.start(QStringLiteral("true"), {});
  ASSERT_TRUE(gone.waitForFinished());
  // QProcess reports the process id 0 once the process has ended, and 999999 is then written in
  // its place.
  const qint64 deadPid = gone.processId() ? gone.processId() : 999999;
  SingleInstanceGuard afterCrash(runtime.path());
  QFile lock(afterCrash.lockFile());
  ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
  // The host name has to be this computer's, because a process id can only be looked up on the
  // machine where it was given out.
  lock.write(QByteArray::number(deadPid) + "\nquorvel\n" + QSysInfo::machineHostName().toUtf8() + "\n");
  lock.close();
  EXPECT_EQ(afterCrash.claim(), Claim::acquired);
}

TEST(SingleInstance, OneCopyPerDataFolderEachWithItsOwnChannel) {
  QTemporaryDir runtime;
  QTemporaryDir data;
  SingleInstanceGuard first(runtime.path(), data.filePath(QStringLiteral("one")));
  // The path "one/../one" leads back to "one", so both spellings must end up with the same lock
  // and the same channel.
  SingleInstanceGuard sameFolder(runtime.path(), data.filePath(QStringLiteral("one/../one")));
  SingleInstanceGuard otherFolder(runtime.path(), data.filePath(QStringLiteral("two")));
  ASSERT_EQ(first.claim(), Claim::acquired);
  EXPECT_EQ(sameFolder.claim(), Claim::heldElsewhere);
  // A second restaurant tried under another data folder runs, and its window answers on its own.
  EXPECT_EQ(otherFolder.claim(), Claim::acquired);
  EXPECT_NE(otherFolder.activationChannel(), first.activationChannel());
  EXPECT_EQ(sameFolder.activationChannel(), first.activationChannel());
  EXPECT_TRUE(first.lockFile().startsWith(runtime.path()));
}

TEST(ActivationChannel, AcceptsOnlyTheActivateMessage) {
  QTemporaryDir runtime;
  SingleInstanceGuard guard(runtime.path());
  ASSERT_EQ(guard.claim(), Claim::acquired);
  int activations = 0;
  ActivationServer server([&] { ++activations; });
  ASSERT_TRUE(server.listen(guard.activationChannel()));

  // Returns false only if no connection was made. True says that the bytes were handed over, not
  // that the server accepted them.
  auto send = [&](const QByteArray& bytes) {
    QLocalSocket socket;
    socket.connectToServer(guard.activationChannel());
    if (!socket.waitForConnected(2000)) return false;
    socket.write(bytes);
    // The server lives on this thread too, so spinning lets it read the bytes and close. Text
    // without a line end isn't a complete message, so that case may use the whole 3 seconds.
    socket.flush();
    // Wait for the server to close the connection (it does after any complete message).
    spinUntil([&] { return socket.state() == QLocalSocket::UnconnectedState; }, 3000);
    return true;
  };
  // In turn: unknown text, the right word in the wrong case, a valid line followed by another, and
  // the right word without its line end. The message must match as a whole.
  for (const QByteArray& refused : {QByteArray("hello there\n"), QByteArray("ACTIVATE\n"),
                                    QByteArray("activate\nquit\n"), QByteArray("activate")}) {
    ASSERT_TRUE(send(refused));
    QCoreApplication::processEvents();
    EXPECT_EQ(activations, 0) << refused.toStdString();
  }
  // After four refusals the same server must still take a proper message.
  EXPECT_TRUE(quorvel::host::sendActivation(guard.activationChannel()));
  EXPECT_TRUE(spinUntil([&] { return activations == 1; }, 3000));
}

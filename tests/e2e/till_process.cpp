/*
 * Runs the till app as a child process and drives it with one JSON object per line: commands go to
 * its stdin and answers come back on its stdout. The action methods each build a command and hand
 * it to send(), which blocks until an answer arrives, so the steps of a story run strictly one
 * after another. Errors, timeouts and an early end of the process all meet in fail(), which
 * throws. The step name stays on this side and serves only the messages.
 */
#include "till_process.h"

#include "support/test_paths.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace quorvel::e2e {

using Json = nlohmann::json;

QString TillProcess::outputFolder() {
  // Outside a running test current_test_info() is null, and the folder is then e2e/story.
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const QString folder = QDir(quorvel::testing::testOutputDir())
                             .filePath(QStringLiteral("e2e/%1").arg(QString::fromUtf8(test ? test->name() : "story")));
  QDir().mkpath(folder);
  return folder;
}

TillProcess::TillProcess(QString label, QString folder, QStringList arguments)
    : label_(std::move(label)), folder_(std::move(folder)) {
  // Environment, working directory and log file must be set before start(), since a process
  // already running does not pick them up.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  process_.setProcessEnvironment(environment);
  // The till starts in its own folder, as in a person's home: its file dialogs open there.
  QDir().mkpath(folder_);
  process_.setWorkingDirectory(folder_);
  // What the app logs goes beside the screenshots.
  process_.setStandardErrorFile(QDir(outputFolder()).filePath(label_ + QStringLiteral(".log")));
  process_.start(QStringLiteral(QUORVEL_E2E_TILL), QStringList{folder_} + arguments);
  // Named before the first wait, so a till that never gets ready is reported under "start".
  step(QStringLiteral("start"));
  // "none" is not written to the till: send() only waits for the line holding "ready", here for up
  // to 60 + 30 seconds.
  send({{"op", "none"}}, 60000);
}

TillProcess::~TillProcess() {
  if (process_.state() == QProcess::NotRunning) return;
  // Closing stdin lets the till read the end of its input. It then has 30 seconds to end before it
  // is killed, and the last wait gives the kill time to take effect.
  process_.closeWriteChannel();
  if (!process_.waitForFinished(30000)) process_.kill();
  process_.waitForFinished(5000);
}

void TillProcess::step(const QString& name) { step_ = name; }

void TillProcess::tap(const QString& name, int nth) {
  send({{"op", "tap"}, {"name", name.toStdString()}, {"nth", nth}}, 20000);
}

void TillProcess::tapText(const QString& text) { send({{"op", "tapText"}, {"text", text.toStdString()}}, 20000); }

void TillProcess::doubleTapText(const QString& text) {
  send({{"op", "tapText"}, {"text", text.toStdString()}, {"double", true}}, 20000);
}

void TillProcess::tapTextStarting(const QString& start) {
  send({{"op", "tapText"}, {"text", start.toStdString()}, {"starts", true}}, 20000);
}

void TillProcess::type(const QString& name, const QString& text, int nth) {
  send({{"op", "type"}, {"name", name.toStdString()}, {"text", text.toStdString()}, {"nth", nth}}, 20000);
}

void TillProcess::key(const QString& key) { send({{"op", "key"}, {"key", key.toStdString()}}, 5000); }

void TillProcess::see(const QString& text, int ms) {
  send({{"op", "see"}, {"text", text.toStdString()}}, ms);
}

void TillProcess::seeExactly(const QString& text, int ms) {
  send({{"op", "see"}, {"text", text.toStdString()}, {"exact", true}}, ms);
}

void TillProcess::gone(const QString& text, int ms) {
  send({{"op", "gone"}, {"text", text.toStdString()}}, ms);
}

QString TillProcess::read(const QString& name) {
  // An answer without "text" reads as an empty string.
  return QString::fromStdString(send({{"op", "read"}, {"name", name.toStdString()}}, 20000).value("text", ""));
}

bool TillProcess::truncated(const QString& name) {
  return send({{"op", "read"}, {"name", name.toStdString()}}, 20000).value("truncated", false);
}

void TillProcess::shot(const QString& name) {
  // The counter is padded to two digits so the files sort in the order taken: a first shot "menu"
  // of the till "owner" becomes owner_01_menu.png.
  const QString file = QStringLiteral("%1_%2_%3.png").arg(label_).arg(++shots_, 2, 10, QLatin1Char('0')).arg(name);
  send({{"op", "shot"}, {"path", QDir(outputFolder()).filePath(file).toStdString()}}, 10000);
}

void TillProcess::size(int width, int height) {
  send({{"op", "size"}, {"width", width}, {"height", height}}, 5000);
}

void TillProcess::quit() {
  // The till has to answer before it ends: send() treats a process that stops without an answer as
  // a failure, whatever its exit code.
  send({{"op", "quit"}}, 10000);
  if (!process_.waitForFinished(60000)) fail(QStringLiteral("the app did not end"));
  // The sanitizers end a process that leaked or misbehaved with a failing code.
  if (process_.exitStatus() != QProcess::NormalExit || process_.exitCode() != 0)
    fail(QStringLiteral("the app ended with exit code %1; see %2.log").arg(process_.exitCode()).arg(label_));
}

// Answers carry no id to match them to a command, so each command's answer must be read here
// before the next command is written.
Json TillProcess::send(Json command, int ms) {
  const bool waitsOnly = command.value("op", "") == "none";
  if (!waitsOnly) {
    command["ms"] = ms;
    // dump() without an indent escapes line breaks inside strings, so the newline added here is
    // the only one and marks the end of the command.
    process_.write(QByteArray::fromStdString(command.dump()) + '\n');
  }
  // The till waits `ms` itself; this side allows it time to answer (sanitizers are slow).
  QDeadlineTimer deadline(ms + 30000);
  // Whole lines in the buffer are handled before the process state and the deadline are checked,
  // so an answer written just before the till ended still counts.
  for (;;) {
    const qsizetype end = buffered_.indexOf('\n');
    if (end >= 0) {
      const QByteArray line = buffered_.left(end);
      buffered_.remove(0, end + 1);
      Json answer = Json::parse(line.toStdString(), nullptr, false);
      if (answer.is_discarded()) continue;  // not ours (a library printing to stdout)
      if (answer.contains("warning")) {
        const QString warning = QString::fromStdString(answer["warning"].get<std::string>());
        warnings_ << warning;
        // ADD_FAILURE fails the test without throwing, so the loop goes on to the answer the step
        // is waiting for.
        ADD_FAILURE() << label_.toStdString() << " till, step \"" << step_.toStdString() << "\": QML warning: "
                      << warning.toStdString();
        continue;
      }
      if (answer.contains("error")) {
        fail(QString::fromStdString(answer["error"].get<std::string>()) + QStringLiteral("\n  the window shows: ") +
             QString::fromStdString(answer.value("showing", "")));
      }
      if (waitsOnly && !answer.contains("ready")) continue;
      return answer;
    }
    if (process_.state() == QProcess::NotRunning && !process_.bytesAvailable())
      fail(QStringLiteral("the till process ended (exit code %1); see %2.log").arg(process_.exitCode()).arg(label_));
    if (deadline.hasExpired()) fail(QStringLiteral("the till did not answer"));
    // The test's own servers (printers) keep working while the till does.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    process_.waitForReadyRead(10);
    buffered_ += process_.readAllStandardOutput();
  }
}

void TillProcess::fail(const QString& what) {
  const QString message =
      QStringLiteral("%1 till, step \"%2\": %3").arg(label_, step_, what);
  // A look at the window as it stood, when it still answers.
  if (process_.state() == QProcess::Running) {
    const QString file = QDir(outputFolder()).filePath(label_ + QStringLiteral("_failed.png"));
    // Written directly, because send() could itself call fail() and start this over.
    process_.write(QByteArray::fromStdString(Json{{"op", "shot"}, {"path", file.toStdString()}}.dump()) + '\n');
    process_.waitForReadyRead(10000);
    buffered_.clear();
  }
  throw StoryFailure(message.toStdString());
}

}  // namespace quorvel::e2e

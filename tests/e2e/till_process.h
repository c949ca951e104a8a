#pragma once

// A till in a process of its own (quorvel_e2e_till), driven through its window: each step
// names what it waits for, and a step that fails throws StoryFailure with the step, the
// expected text and what the window showed, after saving a screenshot of it.

#include <QProcess>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace quorvel::e2e {

struct StoryFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class TillProcess {
 public:
  // `label` names the till in failures and screenshots ("owner", "staff"); `folder` holds its
  // Documents and Application Support; `arguments` go to the app (its cloud's address).
  TillProcess(QString label, QString folder, QStringList arguments = {});
  ~TillProcess();
  TillProcess(const TillProcess&) = delete;
  TillProcess& operator=(const TillProcess&) = delete;

  // The step now running, named in failures.
  void step(const QString& name);

  // `name` ending in "*" matches names starting so; `nth` takes the nth match in paint order
  // (the answer rows of a form, named after ids the test does not know).
  void tap(const QString& name, int nth = -1);
  void tapText(const QString& text);
  // Double-taps the topmost visible item showing exactly `text` (an inline edit).
  void doubleTapText(const QString& text);
  // Taps the topmost visible text starting with `start` ("Cash Out " before a weekday).
  void tapTextStarting(const QString& start);
  void type(const QString& name, const QString& text, int nth = -1);
  void key(const QString& key);
  void see(const QString& text, int ms = 20000);
  // A visible item showing exactly `text` (a table named "1" among prices and times).
  void seeExactly(const QString& text, int ms = 20000);
  void gone(const QString& text, int ms = 20000);
  QString read(const QString& name);
  // Whether the text item named `name` shows its text cut short (elided).
  bool truncated(const QString& name);
  // Saves "<label>_<nn>_<name>.png" in the story's output folder.
  void shot(const QString& name);
  void size(int width, int height);
  // Ends the app as its window closing would.
  void quit();

  // QML warnings the till said so far.
  const QStringList& warnings() const { return warnings_; }
  const QString& folder() const { return folder_; }
  static QString outputFolder();

 private:
  nlohmann::json send(nlohmann::json command, int ms);
  [[noreturn]] void fail(const QString& what);

  QString label_;
  QString folder_;
  QString step_;
  int shots_ = 0;
  QProcess process_;
  QByteArray buffered_;
  QStringList warnings_;
};

}  // namespace quorvel::e2e

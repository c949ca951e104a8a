// One till as staff run it: the app's own start, screens and cloud (embedded in <folder>, or the
// quorvel-cloud given with --cloud), in a 1280x720 window on the offscreen platform. A test
// drives it through stdin, one JSON command a line, and reads one JSON answer a line from
// stdout; QML warnings are said on stdout as they happen.
//
//   quorvel_e2e_till <folder> [--cloud wss://host:port/ --cloud-ca ca.pem]
//
// Commands ("ms" bounds each wait; a missing item or text is an answer with "error"):
//   {"op":"tap","name":N}            clicks the visible, enabled item named N (or whose action is N);
//                                    N ending in "*" matches names starting so, and "nth":I takes
//                                    the I-th such item in paint order (tap, type and read)
//   {"op":"tapText","text":T}        clicks the visible item showing exactly T (the topmost one);
//                                    with "starts":true, a text that starts with T; with
//                                    "double":true, double-clicks it
//   {"op":"type","name":N,"text":T}  focuses the field named N, replaces its text by typing T
//   {"op":"key","key":K}             presses a key ("Return", "Escape", "Tab")
//   {"op":"see","text":T}            waits for a visible item showing a text containing T;
//                                    with "exact":true, showing exactly T
//   {"op":"gone","text":T}           waits until no visible item shows a text containing T
//   {"op":"read","name":N}           the text of the visible item named N, and whether it is cut short
//   {"op":"shot","path":P}           saves the window as a PNG
//   {"op":"size","width":W,"height":H}
//   {"op":"quit"}
#include <QFile>

#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSocketNotifier>
// The till runs in a QGuiApplication, as the host starts it: Qt Test must not take it for a
// widgets application.
#undef QT_WIDGETS_LIB
#include <QTest>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <functional>
#include <iostream>
#include <string>
#include <unistd.h>

extern "C" int quorvel_app_main(QQmlApplicationEngine* engine, int argc, const char* const* argv);

namespace {

using Json = nlohmann::json;

void say(const Json& line) {
  std::cout << line.dump() << std::endl;
}

bool fromQml(const QMessageLogContext& context, const QString& message) {
  const QString category = QString::fromLatin1(context.category ? context.category : "");
  if (category.startsWith(QLatin1String("qml")) || category.startsWith(QLatin1String("js"))) return true;
  return message.contains(QLatin1String(".qml:")) || message.startsWith(QLatin1String("qrc:/"));
}

void forwardMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  std::fprintf(stderr, "%s\n", qPrintable(message));
  if (type == QtDebugMsg || type == QtInfoMsg || !fromQml(context, message)) return;
  say({{"warning", message.toStdString()}});
}

QString shownText(QQuickItem* item) {
  const QVariant text = item->property("text");
  return text.typeId() == QMetaType::QString ? text.toString() : QString();
}

// The item's own name, or the name of the action a kit button presses. A name ending in "*"
// matches the start of a name (rows named after ids the test does not know).
bool nameMatches(const QString& actual, const QString& name) {
  if (name.endsWith(QLatin1Char('*'))) return !actual.isEmpty() && actual.startsWith(name.chopped(1));
  return actual == name;
}

bool named(QQuickItem* item, const QString& name) {
  if (nameMatches(item->objectName(), name)) return true;
  const QVariant action = item->property("appAction");
  auto* object = action.value<QObject*>();
  return object && nameMatches(object->objectName(), name);
}

void visibleItems(QQuickItem* item, std::vector<QQuickItem*>& out) {
  if (!item || !item->isVisible() || item->opacity() <= 0.0) return;
  out.push_back(item);
  // Children in paint order, so a later item is drawn over an earlier one.
  for (QQuickItem* child : item->childItems()) visibleItems(child, out);
}

class Driver {
 public:
  explicit Driver(QQuickWindow* window) : window_(window) {}

  Json run(const Json& command) {
    const std::string op = command.value("op", "");
    nth_ = command.value("nth", -1);
    const int ms = command.value("ms", 20000);
    const QString name = QString::fromStdString(command.value("name", ""));
    const QString text = QString::fromStdString(command.value("text", ""));
    if (op == "tap") {
      QQuickItem* item = waitItem([&](QQuickItem* i) { return named(i, name) && i->isEnabled(); }, ms, true);
      if (!item) return missing("no visible, enabled item named \"" + name + "\"");
      click(item);
      return ok();
    }
    if (op == "tapText") {
      const bool starts = command.value("starts", false);
      QQuickItem* item = waitItem(
          [&](QQuickItem* i) { return starts ? shownText(i).startsWith(text) : shownText(i) == text; }, ms, false);
      if (!item) return missing("no visible item showing \"" + text + "\"");
      if (command.value("double", false)) doubleClick(item);
      else click(item);
      return ok();
    }
    if (op == "type") {
      QQuickItem* item = waitItem([&](QQuickItem* i) { return named(i, name) && i->isEnabled(); }, ms, true);
      if (!item) return missing("no visible, enabled field named \"" + name + "\"");
      click(item);
      item->forceActiveFocus(Qt::MouseFocusReason);
      QTest::keyClick(window_, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClick(window_, Qt::Key_Delete);
      for (const QChar ch : text) {
        const Qt::Key code = ch.unicode() < 128 ? QTest::asciiToKey(char(ch.unicode())) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, window_, code, QString(ch), Qt::NoModifier);
      }
      settle(50);
      if (shownText(item) != text && item->property("echoMode").toInt() == 0)
        return missing("the field \"" + name + "\" shows \"" + shownText(item) + "\" after typing \"" + text + "\"");
      return ok();
    }
    if (op == "key") {
      static const std::map<std::string, Qt::Key> keys{
          {"Return", Qt::Key_Return}, {"Escape", Qt::Key_Escape}, {"Tab", Qt::Key_Tab}};
      const auto key = keys.find(command.value("key", ""));
      if (key == keys.end()) return {{"error", "unknown key"}};
      QTest::keyClick(window_, key->second);
      settle(50);
      return ok();
    }
    if (op == "see") {
      const bool exact = command.value("exact", false);
      if (!waitItem([&](QQuickItem* i) { return exact ? shownText(i) == text : shownText(i).contains(text); }, ms,
                    false))
        return missing(exact ? "no visible text \"" + text + "\"" : "no visible text containing \"" + text + "\"");
      return ok();
    }
    if (op == "gone") {
      QDeadlineTimer deadline(ms);
      while (find([&](QQuickItem* i) { return shownText(i).contains(text); }, false)) {
        if (deadline.hasExpired()) return missing("\"" + text + "\" is still shown");
        settle(20);
      }
      return ok();
    }
    if (op == "read") {
      QQuickItem* item = waitItem([&](QQuickItem* i) { return named(i, name); }, ms, false);
      if (!item) return missing("no visible item named \"" + name + "\"");
      return {{"text", textWithin(item).toStdString()}, {"truncated", item->property("truncated").toBool()}};
    }
    if (op == "shot") {
      settle(150);
      if (!window_->grabWindow().save(QString::fromStdString(command.value("path", ""))))
        return {{"error", "the screenshot could not be saved"}};
      return ok();
    }
    if (op == "size") {
      window_->resize(command.value("width", 1280), command.value("height", 720));
      settle(200);
      return ok();
    }
    return {{"error", "unknown command " + op}};
  }

 private:
  static Json ok() { return {{"ok", true}}; }

  // The failure, with what the window shows so the reader sees where the story stood.
  Json missing(const QString& what) {
    QStringList texts;
    std::vector<QQuickItem*> items;
    visibleItems(window_->contentItem(), items);
    for (QQuickItem* item : items) {
      const QString t = shownText(item).simplified();
      if (!t.isEmpty() && !t.startsWith(QLatin1Char('<')) && !texts.contains(t)) texts << t;
    }
    return {{"error", what.toStdString()}, {"showing", texts.join(QStringLiteral(" | ")).left(1500).toStdString()}};
  }

  // A named item's text, or the first text inside it.
  static QString textWithin(QQuickItem* item) {
    std::vector<QQuickItem*> items;
    visibleItems(item, items);
    for (QQuickItem* i : items)
      if (!shownText(i).isEmpty()) return shownText(i);
    return {};
  }

  // The last match in paint order: the one a finger would reach.
  QQuickItem* find(const std::function<bool(QQuickItem*)>& wanted, bool first) {
    std::vector<QQuickItem*> items;
    visibleItems(window_->contentItem(), items);
    QQuickItem* found = nullptr;
    int seen = 0;
    for (QQuickItem* item : items) {
      if (!wanted(item)) continue;
      found = item;
      if (nth_ >= 0 && seen++ == nth_) break;
      if (nth_ < 0 && first) break;
    }
    if (nth_ >= 0 && seen <= nth_) return nullptr;
    return found;
  }

  QQuickItem* waitItem(const std::function<bool(QQuickItem*)>& wanted, int ms, bool first) {
    QDeadlineTimer deadline(ms);
    for (;;) {
      if (find(wanted, first)) {
        // Let bindings and animations that follow its appearance finish.
        settle(120);
        if (QQuickItem* again = find(wanted, first)) return again;
      }
      if (deadline.hasExpired()) return nullptr;
      settle(20);
    }
  }

  // Brings the item into view in the lists and pages it sits in, as a person scrolling would.
  void scrollTo(QQuickItem* item) {
    for (QQuickItem* parent = item->parentItem(); parent; parent = parent->parentItem()) {
      if (!parent->inherits("QQuickFlickable")) continue;
      const QPointF at = item->mapToItem(parent, QPointF(0, 0));
      const qreal y = parent->property("contentY").toReal();
      const qreal originY = parent->property("originY").toReal();
      const qreal maxY = originY + parent->property("contentHeight").toReal() - parent->height();
      qreal wanted = y;
      if (at.y() < 0) wanted = y + at.y() - 8;
      else if (at.y() + item->height() > parent->height()) wanted = y + at.y() + item->height() - parent->height() + 8;
      wanted = std::clamp(wanted, originY, std::max(originY, maxY));
      if (wanted != y) parent->setProperty("contentY", wanted);
    }
    settle(50);
  }

  void click(QQuickItem* item) {
    scrollTo(item);
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window_, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    settle(80);
  }

  // Qt Test's double click: two clicks its event clock keeps within the double-click interval
  // (separate clicks are spaced apart on purpose).
  void doubleClick(QQuickItem* item) {
    scrollTo(item);
    const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    QTest::mouseDClick(window_, Qt::LeftButton, Qt::NoModifier, centre);
    settle(80);
  }

  // Runs the till for ms, sleeping between its events: a spinning wait would take the core the
  // till's own threads and the cloud next to it need.
  static void settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
  }

  QQuickWindow* window_;
  int nth_ = -1;  // the command's "nth", or none
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler(forwardMessage);
  QGuiApplication application(argc, argv);
  QStringList arguments = QCoreApplication::arguments().mid(1);
  if (arguments.isEmpty()) {
    std::cerr << "usage: quorvel_e2e_till <folder> [--cloud <address> --cloud-ca <pem>]" << std::endl;
    return 2;
  }
  const QString folder = QDir(arguments.takeFirst()).absolutePath();
  QDir().mkpath(folder);
  // The till runs as the app does, in the platform's folders: this user's Documents and data
  // folders are the run's own ("Documents" and "Application Support").
  qputenv("HOME", QFile::encodeName(folder));
  qputenv("XDG_DATA_HOME", QFile::encodeName(folder + QStringLiteral("/Application Support")));
  qunsetenv("XDG_CONFIG_HOME");

  std::vector<std::string> utf8;
  for (const QString& argument : arguments) utf8.push_back(argument.toStdString());
  std::vector<const char*> pointers;
  for (const std::string& argument : utf8) pointers.push_back(argument.c_str());

  QQmlApplicationEngine engine;
  if (quorvel_app_main(&engine, int(pointers.size()), pointers.data()) != 0) return 1;
  auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().value(0));
  if (!window) return 1;
  window->resize(1280, 720);
  window->show();

  Driver driver(window);
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  std::string pending;
  bool running = false;
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char buffer[4096];
    const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (got <= 0) {
      QCoreApplication::quit();
      return;
    }
    pending.append(buffer, std::size_t(got));
    // Commands come one at a time; a wait inside one must not start the next.
    if (running) return;
    running = true;
    for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
      const std::string line = pending.substr(0, end);
      pending.erase(0, end + 1);
      Json command;
      try {
        command = Json::parse(line);
      } catch (const std::exception& error) {
        say({{"error", std::string("unreadable command: ") + error.what()}});
        continue;
      }
      if (command.value("op", "") == "quit") {
        say({{"ok", true}});
        QCoreApplication::quit();
        break;
      }
      say(driver.run(command));
    }
    running = false;
  });
  say({{"ready", true}});
  const int code = application.exec();
  return code;
}

#pragma once

// A screen's first frame, offscreen at 1280x720, over a small and a large restaurant: the window
// made, the screen completed over the restaurant's container and the frame drawn, interleaved.
// Two sizes of one screen say whether it grows with the restaurant, not whether it is slow: each
// is also drawn against plain items, a bare window of as many rectangles, each with a text, as the
// screen shows texts (a label, a price, an icon glyph), made and drawn the same way.

#include "interleaved.h"

#include "core/providers/provider_container.h"
#include "shared/widgets/provider_scope.h"
#include "shared/widgets/qml_file.h"

#include <QCoreApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace bench {

// What the app's event loop does after a screen goes: the objects it let go with deleteLater are
// deleted. The benches never enter the loop, so without this they would pile up through a run.
inline void settle() {
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

struct FrameSide {
  std::string name;
  quorvel::ProviderContainer* container;
};

// The texts a window shows: visible text items with a box inside the window.
inline int shownTexts(QQuickWindow* window) {
  const QRectF inView(0, 0, window->width(), window->height());
  int count = 0;
  const std::function<void(QQuickItem*)> visit = [&](QQuickItem* item) {
    if (!item->isVisible() || item->opacity() <= 0) return;
    const bool text =
        item->inherits("QQuickText") || item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit");
    if (text && item->width() > 0 && item->height() > 0 &&
        item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).intersects(inView))
      ++count;
    for (QQuickItem* child : item->childItems()) visit(child);
  };
  visit(window->contentItem());
  return count;
}

// `count` plain rectangles, each with a text, in a grid across 1280x720: the stand-in for what a
// screen draws (an Item, in a window of its own or over a shown one).
inline QString plainItemsQml(int count) {
  const int columns = std::max(1, int(std::ceil(std::sqrt(count * 1280.0 / 720.0))));
  const int rows = std::max(1, (count + columns - 1) / columns);
  return QStringLiteral(
             "Item { width: 1280; height: 720\n"
             "  Repeater { model: %1\n"
             "    Rectangle { required property int index\n"
             "      x: (index %% %2) * %3; y: Math.floor(index / %2) * %4; width: %3 - 4; height: %4 - 4\n"
             "      radius: 6; color: index %% 2 ? '#F1F5F9' : '#FFFFFF'; border.color: '#CBD5E1'\n"
             "      Text { anchors.fill: parent; anchors.margins: 4; elide: Text.ElideRight\n"
             "        verticalAlignment: Text.AlignVCenter; text: 'Item ' + index + ' label' } } } }\n")
      .arg(count)
      .arg(columns)
      .arg(1280 / columns)
      .arg(720 / rows)
      .replace(QStringLiteral("%%"), QStringLiteral("%"));
}

// A bare window of `count` plain rectangles with a text.
inline QString plainWindowQml(int count) {
  return QStringLiteral("import QtQuick\nWindow { width: 1280; height: 720; visible: true; color: 'white'\n%1}\n")
      .arg(plainItemsQml(count));
}

// Makes a window of `qml` for each operation and draws its first frame; the window made last
// stays until close().
struct WindowFrames {
  QQmlEngine engine;
  QQmlComponent component{&engine};
  std::unique_ptr<QObject> shownWindow;

  WindowFrames(const QString& qml, const QString& name) {
    engine.addImportPath(QStringLiteral("qrc:/"));
    component.setData(qml.toUtf8(), QUrl(QStringLiteral("file:///%1.qml").arg(name)));
    if (component.isError()) std::printf("%s\n", qPrintable(component.errorString()));
  }

  // The window made over `container` (none for plain items), `shown` run, the frame drawn.
  QQuickWindow* frame(quorvel::ProviderContainer* container, const std::function<void(QQuickWindow*)>& shown = {}) {
    std::unique_ptr<QObject> root(component.beginCreate(engine.rootContext()));
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    if (container) quorvel::provider_scope::install(*window, [container] { return container; });
    component.completeCreate();
    if (shown) shown(window);
    const QImage frame = window->grabWindow();
    if (frame.isNull()) std::printf("no frame\n");
    shownWindow = std::move(root);
    return window;
  }
  void close() {
    shownWindow.reset();
    settle();
  }
};

// Plain rectangles with a text made over a window already shown and drawn, as one operation:
// the stand-in for a dialog opened over a shown screen, in the same window.
struct PlainItemsOver {
  QQuickWindow* window;
  QQmlComponent component;
  std::unique_ptr<QQuickItem> shown;
  int texts;

  PlainItemsOver(QQmlEngine& engine, QQuickWindow* over, int count) : window(over), component(&engine), texts(count) {
    component.setData(("import QtQuick\n" + plainItemsQml(count)).toUtf8(),
                      QUrl(QStringLiteral("file:///plain_items_bench.qml")));
    if (component.isError()) {
      std::printf("%s\n", qPrintable(component.errorString()));
      std::exit(1);
    }
  }
  std::string name() const { return std::to_string(texts) + " plain rectangles with a text"; }
  void show() {
    shown.reset(qobject_cast<QQuickItem*>(component.beginCreate(component.engine()->rootContext())));
    shown->setParentItem(window->contentItem());
    shown->setZ(1000);
    component.completeCreate();
    if (window->grabWindow().isNull()) std::printf("no frame\n");
  }
  void hide() {
    shown.reset();
    settle();
  }
};

inline QString screenWindowQml(const quorvel::QmlFile& screen) {
  return QStringLiteral(
             "import QtQuick\nimport QtQuick.Controls.Basic\nimport %1\n"
             "ApplicationWindow { width: 1280; height: 720; visible: true\n"
             "  %2 { anchors.fill: parent } }\n")
      .arg(screen.module, screen.type);
}

// `screen` is the QML file shown; `shown` runs after the screen completes (a tab chosen).
inline void interleaveFirstFrames(const std::string& title, const quorvel::QmlFile& screen, FrameSide small, FrameSide large,
                                  double target, const std::function<void(QQuickWindow*)>& shown = {}) {
  WindowFrames frames(screenWindowQml(screen), QStringLiteral("first_frame_bench"));
  auto frameOf = [&](quorvel::ProviderContainer* container) {
    return [&frames, &shown, container] { frames.frame(container, shown); };
  };
  const auto close = [&frames] { frames.close(); };
  interleave(title, {small.name, frameOf(small.container), close}, {large.name, frameOf(large.container), close}, 9, 3,
             target);
}

// The screen's first frame over `subject` against a bare window of as many plain rectangles with
// a text as the screen shows texts, counted from one frame drawn before.
inline void firstFrameAgainstPlainItems(const std::string& title, const quorvel::QmlFile& screen, FrameSide subject,
                                        double target, const std::function<void(QQuickWindow*)>& shown = {}) {
  WindowFrames frames(screenWindowQml(screen), QStringLiteral("first_frame_bench"));
  const int texts = shownTexts(frames.frame(subject.container, shown));
  frames.close();
  WindowFrames plain(plainWindowQml(texts), QStringLiteral("plain_items_bench"));
  interleave(title,
             {std::to_string(texts) + " plain rectangles with a text", [&plain] { plain.frame(nullptr); },
              [&plain] { plain.close(); }},
             {subject.name, [&frames, &shown, &subject] { frames.frame(subject.container, shown); },
              [&frames] { frames.close(); }},
             9, 3, target);
}

}  // namespace bench

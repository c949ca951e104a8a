#include "till_window.h"
#include "title_bar_theme.h"

#include "window_placement.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QScreen>

#include <cstdio>

namespace quorvel::host {
namespace {

// The app library's entry point: the engine, then the arguments as UTF-8 (argc, argv).
using AppEntryPoint = int (*)(QQmlApplicationEngine*, int, const char* const*);

}  // namespace

TillWindow::TillWindow(EngineProject project) : project_(std::move(project)) {}

TillWindow::~TillWindow() {
  // The engine goes first; the library stays loaded for the life of the process, since the
  // types it registered with Qt live on.
  engine_.reset();
}

bool TillWindow::open(const QString& title, QPoint origin, QSize size) {
  engine_.reset();
  library_.setFileName(project_.appLibrary);
  const std::string entryName = project_.entryPoint.empty() ? EngineProject::defaultEntryPoint : project_.entryPoint;
  auto entryPoint = reinterpret_cast<AppEntryPoint>(library_.resolve(entryName.c_str()));
  if (!entryPoint) {
    std::fprintf(stderr, "Couldn't load %s: %s\n", qPrintable(project_.appLibrary), qPrintable(library_.errorString()));
    return false;
  }

  engine_ = std::make_unique<QQmlApplicationEngine>();
  std::vector<const char*> argv;
  for (const std::string& argument : project_.arguments) argv.push_back(argument.c_str());
  argv.push_back(nullptr);
  if (entryPoint(engine_.get(), int(project_.arguments.size()), argv.data()) != 0) return false;

  for (QObject* root : engine_->rootObjects()) {
    if ((window_ = qobject_cast<QQuickWindow*>(root))) break;
  }
  if (!window_) {
    std::fprintf(stderr, "The app library made no window.\n");
    return false;
  }

  QScreen* screen = screenNearest(origin);
  if (screen) {
    window_->setScreen(screen);
    const QRect device = scaledWindowRect(origin, size, monitorDpi(*screen));
    window_->setGeometry(qtGeometryFor(device, screen->devicePixelRatio()));
  }
  window_->setTitle(title);
  followTitleBarTheme(*window_);
  QObject::connect(window_, &QQuickWindow::frameSwapped, window_, [this] {
    if (!onFirstFrame_) return;
    auto announce = std::move(onFirstFrame_);
    onFirstFrame_ = nullptr;
    announce();
  });
  // The root view is built before the window is shown, so the first frame the window presents is
  // the app's own start-up screen, never an empty window.
  window_->showNormal();
  return true;
}

void TillWindow::raise() {
  if (!window_ || !window_->isVisible()) return;
  if (window_->windowStates() & Qt::WindowMinimized) window_->showNormal();
  window_->raise();
  window_->requestActivate();
}

}  // namespace quorvel::host

#pragma once

#include "engine_project.h"

#include <QLibrary>
#include <QPoint>
#include <QPointer>
#include <QQuickWindow>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

class QQmlApplicationEngine;


namespace quorvel::host {

// The till's one top-level window with the UI engine in it. Opening starts the engine, runs the
// app library's entry point (which builds the root view hidden), places the window by the
// monitor's DPI and shows it; the first drawn frame is announced once.
class TillWindow {
 public:
  explicit TillWindow(EngineProject project);
  ~TillWindow();
  TillWindow(const TillWindow&) = delete;
  TillWindow& operator=(const TillWindow&) = delete;

  // Origin and size in logical pixels. False when the library, its entry point or the window
  // can't be made; the reason goes to the standard error stream.
  bool open(const QString& title, QPoint origin, QSize size);

  // Brings the window to the front, restoring it when minimised; nothing before it exists.
  void raise();

  void setOnFirstFrame(std::function<void()> onFirstFrame) { onFirstFrame_ = std::move(onFirstFrame); }
  QQuickWindow* window() const { return window_; }

 private:
  EngineProject project_;
  QLibrary library_;
  std::unique_ptr<QQmlApplicationEngine> engine_;
  QPointer<QQuickWindow> window_;
  std::function<void()> onFirstFrame_;
};

}  // namespace quorvel::host

#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

class QQuickWindow;

namespace quorvel::testing {

// What is wrong with the layout on screen now, one line per fault:
// - a visible text or control that reaches outside the window, or outside an ancestor that clips it
//   (inside a scroll area: outside the area's content, which no scrolling brings into view);
// - two visible controls of one layer (the page, or one popup) that overlap;
// - a text cut with an ellipsis, unless it is marked `elideAllowed` (a QML property set to true);
// - a button smaller than the kit's touch size in either direction.
QStringList layoutFaults(QQuickWindow* window);

// Visible pickers that are not the kit's AppComboBox (drawn without the fields' border and chevron).
QStringList barePickers(QQuickWindow* window);

// Fails the running test once per fault in the layout, naming the shot.
void expectSoundLayout(QQuickWindow* window, const QString& shot);

// The faults of the layout, each failing the running test.
void reportLayout(QQuickWindow* window, const QString& shot);

// The render tests' one way to take a screenshot: grabs the window, saves it as `fileName` in the
// test output folder, reports the layout on screen and fails on a bare picker.
QImage saveRenderShot(QQuickWindow* window, const QString& fileName);

}  // namespace quorvel::testing

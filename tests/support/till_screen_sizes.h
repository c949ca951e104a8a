#pragma once

#include <QSize>
#include <QString>

namespace quorvel::testing {

// The screens a till meets, each first-class in the render tests and their layout check: the
// 1280x720 the screens were laid out on, the common touch terminals (1024x600, 1024x768) and a
// laptop's 1366x768.
inline const QSize kTillScreenSizes[] = {{1280, 720}, {1024, 600}, {1024, 768}, {1366, 768}};

// A size's part of a screenshot's name: the width alone at the height of 720 (the names shots
// have always had), else width x height.
inline QString screenSizeTag(QSize size) {
  return size.height() == 720 ? QString::number(size.width())
                              : QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

}  // namespace quorvel::testing

#pragma once

#include <QColor>
#include <QString>

// Colour rules for colours chosen at run time (category, role and state colours), so text on
// a coloured chip or card stays readable.
namespace quorvel::colors {

// WCAG 2 contrast ratio, 1 to 21; alpha is ignored and the order of arguments does not matter.
double contrastRatio(const QColor& a, const QColor& b);
// White or black, whichever contrasts more; a tie gives white.
QColor textOn(const QColor& color);
// `color` at `opacity` blended onto opaque white.
QColor overWhite(const QColor& color, double opacity);
// A pale 10 % tint for a chip background.
QColor tintOf(const QColor& color);
// The first mix of `color` toward black (steps of 0.05, never reaching black) that reads at
// 4.5:1 on its own tint; black when none does.
QColor textOnTint(const QColor& color);
// An unselected category chip: the colour at 72 % over white.
QColor restingChipFill(const QColor& color);
// A label chip on a card filled with `color`: white at 18 % over it.
QColor cardChipFill(const QColor& color);
// One of the six custom-role colours, chosen by a hash that is the same on every device and run.
QColor customRoleColor(const QString& key);
// A filled button's colour while its work runs: dimmed toward white, yet still its own colour,
// and a white spinner on it keeps at least 3:1 (the contrast a graphic needs to be seen).
QColor busyFill(const QColor& color);
// The risky icon button fill: 0xFFE9B4B4 at 18 % opacity.
QColor dangerIconSurface();

}  // namespace quorvel::colors

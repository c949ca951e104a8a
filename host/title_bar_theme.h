#pragma once

class QWindow;

namespace quorvel::host {

// The title bar follows the user's light or dark app theme, at once and whenever Windows tells
// of a theme or colour change, both ways. A theme value that can't be read leaves the title bar
// as it is. Elsewhere the window manager draws the title bar and this does nothing.
void followTitleBarTheme(QWindow& window);

}  // namespace quorvel::host

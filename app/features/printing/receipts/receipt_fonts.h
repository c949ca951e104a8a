#pragma once

#include <QString>

class QFont;

namespace quorvel {

struct ReceiptSectionStyle;

// The one print font, DejaVu Sans in four faces, embedded in the program so that print,
// preview and tests give the same dots on every device. Loaded on first use (needs the GUI
// application); a missing face throws StateError.
QString receiptFontFamily();

// Loads the print font now. The till calls it at start, before its window exists: a font added
// while a window is shown changes the font database under the scene graph, whose render thread
// then resets every text item's font engines (the UI thread's, FreeType faces included) at its
// next frame, and the UI thread drops its own font cache meanwhile. Loading on the first ticket
// did that in the middle of service.
void installReceiptFonts();

// The font of a style at its size in dots, for text laid out against a 72 dpi device.
QFont receiptFont(const ReceiptSectionStyle& style, bool forceBold);

}  // namespace quorvel

#pragma once

#include <QString>

class QFont;

namespace quorvel {

struct ReceiptSectionStyle;

// The one print font, DejaVu Sans in four faces, embedded in the program so that print,
// preview and tests give the same dots on every device. Loaded on first use (needs the GUI
// application); a missing face throws StateError.
QString receiptFontFamily();

// The font of a style at its size in dots, for text laid out against a 72 dpi device.
QFont receiptFont(const ReceiptSectionStyle& style, bool forceBold);

}  // namespace quorvel

/*
 * Writes a receipt document as text, one line per block, and reads a block's section whatever its
 * kind. The visitor has one lambda per kind and no catch-all, so a new kind of block does not
 * compile until it gets its own line format.
 */
#include "features/printing/receipts/receipt_document.h"
#include "features/printing/receipts/overloaded.h"

#include <sstream>

namespace quorvel {

namespace {

// Default stream formatting drops trailing zeros and keeps six significant digits: 24.0 gives 24
// and 22.5 stays 22.5.
std::string number(double value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

// Bold shows when either the style or the block asks for it, and a present `align` wins over the
// style's. A plain left style of size 24 with forceBold and center gives [24 bold center].
std::string styleText(const ReceiptSectionStyle& style, bool forceBold, std::optional<ReceiptAlign> align,
                      bool withAlign) {
  std::string text = "[";
  text += number(style.fontSize);
  if (style.bold || forceBold) text += " bold";
  if (style.italic) text += " italic";
  if (style.underline) text += " underline";
  if (style.invert) text += " invert";
  if (withAlign) {
    text += ' ';
    text += enumName(align.value_or(style.align));
  }
  text += ']';
  return text;
}

}  // namespace

// The generic lambda relies on each kind of block having a `section` field.
ReceiptSection sectionOf(const ReceiptBlock& block) {
  return std::visit([](const auto& b) { return b.section; }, block);
}

std::string ReceiptDocument::debugText() const {
  std::string out;
  for (const auto& block : blocks) {
    // std::visit needs the same return type from each lambda, here std::string.
    out += std::visit(
        Overloaded{
            [](const ReceiptTextBlock& b) {
              return "text " + enumName(b.section) + " " + styleText(b.style, b.forceBold, b.align, true) + " \"" +
                     b.text + "\"";
            },
            [](const ReceiptRowBlock& b) {
              std::string text = "row " + enumName(b.section) + " " + styleText(b.style, b.forceBold, {}, false);
              if (b.indent != 0) text += " indent " + number(b.indent);
              return text + " \"" + b.left + "\" | \"" + b.right + "\"";
            },
            [](const ReceiptDividerBlock& b) {
              return "divider " + enumName(b.section) + " " + enumName(b.style) + (b.heavy ? " heavy" : "");
            },
            [](const ReceiptGapBlock& b) { return "gap " + enumName(b.section) + " " + number(b.height); },
        },
        block);
    out += "\n";
  }
  return out;
}

}  // namespace quorvel

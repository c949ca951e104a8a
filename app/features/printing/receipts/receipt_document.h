#pragma once

#include "features/printing/receipts/receipt_section.h"
#include "features/printing/models/receipt_layout_settings.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace quorvel {

// One paragraph across the printable width; long text wraps.
struct ReceiptTextBlock {
  ReceiptSection section = ReceiptSection::locked;
  std::string text;
  ReceiptSectionStyle style;
  bool forceBold = false;
  std::optional<ReceiptAlign> align;  // replaces the style's alignment when present
  bool operator==(const ReceiptTextBlock&) const = default;
};

// A left and a right text on one row, the right text flush with the right edge.
struct ReceiptRowBlock {
  ReceiptSection section = ReceiptSection::locked;
  std::string left;
  std::string right;
  ReceiptSectionStyle style;  // its alignment plays no part
  double indent = 0;          // dots by which the left text starts further right
  bool forceBold = false;
  bool operator==(const ReceiptRowBlock&) const = default;
};

struct ReceiptDividerBlock {
  ReceiptSection section = ReceiptSection::divider;
  ReceiptDividerStyle style = ReceiptDividerStyle::dashed;
  bool heavy = false;  // 4 dots thick instead of 3
  bool operator==(const ReceiptDividerBlock&) const = default;
};

struct ReceiptGapBlock {
  ReceiptSection section = ReceiptSection::locked;
  double height = 0;
  bool operator==(const ReceiptGapBlock&) const = default;
};

using ReceiptBlock = std::variant<ReceiptTextBlock, ReceiptRowBlock, ReceiptDividerBlock, ReceiptGapBlock>;

ReceiptSection sectionOf(const ReceiptBlock& block);

// A paper to print, top to bottom. It knows nothing of paper, dots or printers.
struct ReceiptDocument {
  std::vector<ReceiptBlock> blocks;

  // One line per block, for golden files and test failures:
  //   row items [24 bold left] "2 x Garlic Naan" | "5.60"
  std::string debugText() const;

  bool operator==(const ReceiptDocument&) const = default;
};

}  // namespace quorvel

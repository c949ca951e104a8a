#pragma once

// The blocks of a printed page in reading order, found by cutting the page recursively: into
// columns where a vertical gutter runs empty, and into bands around whatever crosses that gutter
// (a full-width title, subtitle or footer), so one line across the page does not merge the
// columns. Gutters are judged against the size of the text beside them, not the page.

#include "core/data/menu_reading/menu_words.h"

#include <vector>

namespace quorvel {

struct MenuTextBlock {
  std::vector<const MenuWord*> words;
  // A band that crosses the gutters of the columns around it: a page's title, subtitle or footer.
  bool acrossColumns = false;
};

// Words of `largePrint` size and above (titles, headings) may cross a gutter without closing it.
std::vector<MenuTextBlock> menuPageBlocks(const MenuPageWords& page, double largePrint);

}  // namespace quorvel

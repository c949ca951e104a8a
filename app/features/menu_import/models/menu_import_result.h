#pragma once

#include <cstdint>
#include <string>

namespace quorvel {

// What one import wrote: categories, choices and dishes created, and prices updated.
struct MenuImportResult {
  std::int64_t categories = 0;
  std::int64_t choices = 0;
  std::int64_t items = 0;
  std::int64_t prices = 0;

  bool wroteAnything() const { return categories > 0 || choices > 0 || items > 0 || prices > 0; }
  // "Imported 3 menu items, 2 choices and 1 category. Updated 2 prices." or "Nothing new to import."
  std::string message() const;

  bool operator==(const MenuImportResult&) const = default;
};

}  // namespace quorvel

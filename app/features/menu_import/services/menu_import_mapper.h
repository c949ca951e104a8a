#pragma once

// Turns what is still included in a reviewed draft into new menu records: categories, choices
// and dishes with fresh ids made from one clock value, cleaned names and palette colours. Reads
// nothing and writes nothing.

#include "features/menu/models/menu_category_model.h"
#include "features/menu/models/menu_choice.h"
#include "features/menu/models/menu_item_model.h"

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

struct MenuImportDraft;

struct MenuImportMappedData {
  std::vector<MenuCategoryModel> categories;
  std::vector<MenuChoice> choices;  // the shared ones first, then each dish's own in dish order
  std::set<std::string> sharedChoiceIds;
  std::vector<MenuItemModel> items;
};

class MenuImportMapper {
 public:
  // Every id of the run holds the clock's microseconds, read once.
  MenuImportMappedData mapDraft(const MenuImportDraft& draft) const;
  // The same with the clock value given.
  static MenuImportMappedData mapDraftAt(const MenuImportDraft& draft, std::int64_t micros);

  // Trimmed, every white-space run made one space.
  static std::string cleanName(std::string_view name);
  // Drops one list number or letter at the start ("1. ", "#4] ", "b- ") with its separator and
  // the white space after it, then trims.
  static std::string stripSerialPrefix(std::string_view name);
};

inline constexpr MenuImportMapper kMenuImportMapper{};

}  // namespace quorvel

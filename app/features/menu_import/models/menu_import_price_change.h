#pragma once

#include <string>

namespace quorvel {

// A new price offered for a dish already on the menu.
struct MenuImportPriceChange {
  std::string id;            // the existing dish's
  std::string name;          // the existing dish's
  std::string categoryName;  // empty when its category is missing
  double oldPrice = 0;       // the stored base price
  double newPrice = 0;       // the imported price rounded to whole pence

  bool operator==(const MenuImportPriceChange&) const = default;
};

}  // namespace quorvel

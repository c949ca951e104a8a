#pragma once

// The steps that write menu documents inside one transaction body. Every read of the body comes
// first (the guards' read, the documents it needs, its queries); these steps only check and
// write, and each refuses before it writes anything of its own.

#include "core/data/firestore/document_reference.h"
#include "features/menu/models/menu_category_model.h"
#include "features/menu/models/menu_choice.h"
#include "features/menu/models/menu_item_model.h"
#include "features/menu/models/menu_rules.h"

#include <optional>
#include <string>
#include <vector>

namespace quorvel {

class SetUpWrite;
class LinkedCategories;
class LinkedChoices;
class MenuNames;

// Puts the category cleaned, after its rules against `others`; links the choice ids not in
// `previousChoiceIds`; stamps the name guard when it adds (no previous name) or renames.
void writeCategory(SetUpWrite& write, const cloud::DocumentReference& document, const MenuCategoryModel& category,
                   LinkedChoices& choices, MenuNames& names, const std::optional<std::string>& previousName,
                   const std::vector<MenuCategoryModel>& others = {},
                   const std::vector<std::string>& previousChoiceIds = {});

// Puts the cleaned choice after its rules against `others`; stamps the name guard when it adds
// or renames.
void writeChoice(SetUpWrite& write, const cloud::DocumentReference& document, const MenuChoice& choice,
                 MenuNames& names, const ChoiceNameKeys& others, const std::optional<std::string>& previousName);

// Files the dish under its (readable) category, links all its own choices and puts it with its
// own prices pruned to the choices it asks and to the answers they still have.
void writeDish(SetUpWrite& write, const cloud::DocumentReference& document, const MenuItemModel& dish,
               LinkedCategories& categories, LinkedChoices& choices);

// Files the dish under the new category and changes its "categoryId", keeping its own prices
// only for the choices it asks there (every answer kept).
void writeDishMove(SetUpWrite& write, const cloud::DocumentReference& document, const MenuItemModel& dish,
                   LinkedCategories& categories, const std::string& newCategoryId);

// Changes the dish's own choices and prices, linking the choices it didn't ask before.
void writeDishChoices(SetUpWrite& write, const cloud::DocumentReference& document, const MenuItemModel& dish,
                      const std::vector<std::string>& newChoiceIds, const ChoicePrices& newPrices,
                      LinkedChoices& choices);

// Changes the dish's "basePrice" to the price rounded to whole pence; an argument error for a
// price the import didn't read.
void writePrice(SetUpWrite& write, const cloud::DocumentReference& document, double price);

}  // namespace quorvel

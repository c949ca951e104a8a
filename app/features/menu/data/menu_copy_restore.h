#pragma once

// Restoring a deleted menu's copy into the current menu: the plan (made without reading or
// writing anything) of what is written, replaced and deleted.

#include "core/data/firestore/collection_reference.h"
#include "core/data/firestore/document_reference.h"
#include "features/menu/models/menu_copy.h"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quorvel {

using MenuIdReplacements = std::vector<std::pair<std::string, std::string>>;  // old id, new id

struct MenuRestorePlan {
  MenuIdReplacements categoryReplacements;  // in the current menu's order
  std::vector<MenuCategoryModel> keptCategories;
  std::vector<MenuCategoryModel> categoriesToWrite;
  std::vector<MenuItemModel> dishesToWrite;
  MenuIdReplacements choiceReplacements;
  std::vector<MenuChoice> choicesToWrite;
  std::vector<std::string> dishesToDelete;
};

// How many of the copy's dishes are filed under no category of the copy: above 0, staff are
// asked for a category to file them under.
std::size_t restoreQuestions(const MenuCopy& copy);

// ArgumentError when the copy has such dishes and the cleaned name is empty.
MenuRestorePlan restorePlan(const MenuCopy& copy, const std::vector<MenuCategoryModel>& categories,
                            const std::vector<MenuChoice>& choices, const std::vector<MenuItemModel>& dishes,
                            const std::optional<std::string>& fileUncategorisedUnder);

// Every rule of the restore tried over the plan with a write handle that performs nothing and a
// planned name guard; the first that fails is thrown and nothing has been written.
void dryRunRestore(const MenuRestorePlan& plan, const std::vector<MenuCategoryModel>& categories,
                   const std::vector<MenuChoice>& choices, const cloud::CollectionReference& categoriesRef,
                   const cloud::CollectionReference& choicesRef, const cloud::CollectionReference& menuItemsRef,
                   const cloud::DocumentReference& namesRef);

}  // namespace quorvel

#pragma once

// The reads the menu's transaction bodies make besides the linked readers: whole collections
// from the server (outside the read set) and the dishes filed under a category.

#include "features/menu/data/menu_firestore_repository.h"

namespace quorvel::menu_reads {

QCoro::Task<std::vector<MenuCategoryModel>> serverCategories(SetUpWrite& write, cloud::CollectionReference collection);
QCoro::Task<std::vector<MenuChoice>> serverChoices(SetUpWrite& write, cloud::CollectionReference collection);
QCoro::Task<FiledDishes> filedUnder(SetUpWrite& write, cloud::CollectionReference menuItems, std::string categoryId,
                                    std::optional<std::size_t> limit);

}  // namespace quorvel::menu_reads

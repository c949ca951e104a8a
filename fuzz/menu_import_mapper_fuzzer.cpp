// A read draft, from JSON as the reading function could answer it, compared with a small menu and
// mapped into menu records. Nothing may throw, every id is unique, no category name comes twice
// and no dish is left with a negative price.

#include "core/data/firestore/plain_json.h"
#include "features/menu/models/menu_name_key.h"
#include "features/menu_import/models/menu_import_draft.h"
#include "features/menu_import/services/menu_import_mapper.h"
#include "features/menu_import/services/menu_import_matching.h"
#include "fuzz_input.h"

#include <nlohmann/json.hpp>

#include <set>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorvel;
  const nlohmann::json reply = nlohmann::json::parse(fuzz::bytesOf(data, size), nullptr, false);
  if (reply.is_discarded()) return 0;
  const cloud::Value value = cloud::valueOfPlainJson(reply);
  if (!value.isMap()) return 0;
  const MenuImportDraft draft = MenuImportDraft::fromMap(value.asMap());

  MenuCategoryModel mains;
  mains.id = "c1";
  mains.name = "Mains";
  MenuItemModel burger;
  burger.id = "d1";
  burger.name = "Burger";
  burger.categoryId = "c1";
  burger.basePrice = 9.5;
  MenuChoice milk;
  milk.id = "ch1";
  milk.name = "Milk";
  const MenuImportDraft marked = markImportDuplicates(draft, {burger}, {milk}, {mains});
  (void)menuImportPriceChanges(draft.items, {burger}, {mains});

  const MenuImportMappedData mapped = MenuImportMapper::mapDraftAt(marked, 1'700'000'000'000'000);
  std::set<std::string> ids;
  std::set<std::string> categoryKeys;
  for (const auto& category : mapped.categories) {
    if (!ids.insert(category.id).second || !categoryKeys.insert(menuNameKey(category.name)).second) __builtin_trap();
  }
  for (const auto& choice : mapped.choices)
    if (!ids.insert(choice.id).second) __builtin_trap();
  for (const auto& item : mapped.items)
    if (!ids.insert(item.id).second || item.basePrice < 0) __builtin_trap();
  return 0;
}

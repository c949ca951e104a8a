// The restore's plan and dry run, and the import's planning, are linear in the menu: for a menu
// ten times larger they should cost at most about fifteen times as much. Each is measured for
// N = 200 and N = 2,000 dishes (30 categories, 200 choices), the two sizes interleaved in the
// same run. Nothing is read or written: the plan and the dry run touch no cloud.
// Each at 2,000 dishes is also measured against the same work written bare over the records,
// name keys made with QString's simplified().toLower() and matched in hash maps: the restore with
// every document it writes built (at most 3x), the import's merge with its checks (at
// most 3x). Ours also runs the save's own write rules over the plan, which the bare
// sides only stand in for.
#include "interleaved.h"

#include "core/data/firestore/cloud_client.h"
#include "core/data/firestore/document_store.h"
#include "core/data/firestore/firestore_business_paths.h"
#include "core/data/firestore/network_link.h"
#include "features/menu/data/menu_copy_restore.h"
#include "features/menu/providers/menu_notifiers.h"

#include <QCoreApplication>
#include <QString>

#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

using namespace quorvel;

struct Menu {
  std::vector<MenuCategoryModel> categories;
  std::vector<MenuChoice> choices;
  std::vector<MenuItemModel> dishes;
};

// `prefix` keeps ids apart; names of the same index are equal, so the copy replaces the menu.
Menu menuOf(int dishes, const std::string& prefix, bool capitals) {
  Menu menu;
  for (int c = 0; c < 200; ++c) {
    const std::string name = (capitals ? "Choice " : "choice ") + std::to_string(c);
    menu.choices.push_back(MenuChoice{prefix + "ch" + std::to_string(c), name, ChoicePick::one, std::nullopt, false,
                                      {{"a", "Small", 0, false}, {"b", "Large", 0.5, false}}});
  }
  for (int k = 0; k < 30; ++k)
    menu.categories.push_back(MenuCategoryModel{prefix + "k" + std::to_string(k), "Category " + std::to_string(k),
                                                0xFF2A9D8Fu, k, {prefix + "ch" + std::to_string(k)}});
  for (int d = 0; d < dishes; ++d)
    menu.dishes.push_back(MenuItemModel{prefix + "d" + std::to_string(d), "Dish " + std::to_string(d),
                                        prefix + "k" + std::to_string(d % 30), 9.5, true, "",
                                        {prefix + "ch" + std::to_string(30 + d % 170)},
                                        {{prefix + "ch" + std::to_string(30 + d % 170), {{"b", 1.0}}}}});
  return menu;
}

struct Case {
  Menu current;
  MenuCopy copy;
  Menu imported;
};

Case caseOf(int dishes) {
  Case c{menuOf(dishes, "", true), {}, menuOf(dishes, "new_", false)};
  const Menu copied = menuOf(dishes, "old_", false);
  c.copy.summary = MenuCopySummary{"copy1", Instant(), std::int64_t(dishes)};
  c.copy.categories = copied.categories;
  c.copy.choices = copied.choices;
  c.copy.dishes = copied.dishes;
  c.copy.chunkIds = {"0", "catalog"};
  // Half the imported dishes are new names; the others are already on the menu.
  for (std::size_t i = 0; i < c.imported.dishes.size(); i += 2) c.imported.dishes[i].name += " special";
  return c;
}

struct Refs {
  std::shared_ptr<cloud::CloudClient> client =
      cloud::CloudClient::create(std::make_shared<cloud::DocumentStore>(), std::make_shared<cloud::NetworkLink>(),
                                 [] { return cloud::MaybeAuth(); });
  cloud::FirestoreBusinessPaths paths{client};
};

void restorePlanOnce(const Case& c, const Refs& refs) {
  const MenuRestorePlan plan = restorePlan(c.copy, c.current.categories, c.current.choices, c.current.dishes, std::nullopt);
  dryRunRestore(plan, c.current.categories, c.current.choices, refs.paths.categories("b"), refs.paths.choices("b"),
                refs.paths.menuItems("b"), refs.paths.menuNames("b"));
  if (plan.dishesToWrite.size() != c.copy.dishes.size()) std::abort();
}

void importPlanOnce(const Case& c) {
  const MenuImportPlan plan = planMenuImport(c.current.categories, c.current.choices, c.current.dishes,
                                             c.imported.categories, c.imported.choices, c.imported.dishes, {}, {});
  if (plan.dishes.empty()) std::abort();
}

std::string plainKey(const std::string& text) { return QString::fromUtf8(text).simplified().toLower().toStdString(); }

std::string choiceKey(const MenuChoice& choice) {
  std::string key = plainKey(choice.name);
  for (const auto& answer : choice.answers)
    key += "|" + plainKey(answer.name) + ":" + std::to_string(std::llround(answer.priceDelta * 100)) +
           (answer.isDefault ? ":1" : ":0");
  return key;
}

// Current items replaced by the copy's items of the same name key: (old id, new id).
template <class T>
std::vector<std::pair<std::string, std::string>> replacedByName(const std::vector<T>& current,
                                                                const std::vector<T>& copy) {
  std::unordered_map<std::string, std::string> byKey;
  for (const T& item : current) byKey.emplace(plainKey(item.name), item.id);
  std::vector<std::pair<std::string, std::string>> replaced;
  for (const T& item : copy)
    if (const auto found = byKey.find(plainKey(item.name)); found != byKey.end())
      replaced.emplace_back(found->second, item.id);
  return replaced;
}

// The restore written bare: replacements by name, the dishes it replaces, and every document it
// writes built, with each dish's category and choices checked and each name filed once.
void bareRestoreOnce(const Case& c) {
  const auto categoryReplacements = replacedByName(c.current.categories, c.copy.categories);
  const auto choiceReplacements = replacedByName(c.current.choices, c.copy.choices);
  std::unordered_map<std::string, std::string> writtenNames, currentNames;
  for (const auto& category : c.copy.categories) writtenNames.emplace(category.id, category.name);
  for (const auto& category : c.current.categories) currentNames.emplace(category.id, category.name);
  std::unordered_set<std::string> writtenIds, writtenKeys;
  for (const auto& dish : c.copy.dishes) {
    writtenIds.insert(dish.id);
    writtenKeys.insert(plainKey(writtenNames[dish.categoryId]) + "::" + plainKey(dish.name));
  }
  std::vector<std::string> deleted;
  for (const auto& dish : c.current.dishes)
    if (!writtenIds.contains(dish.id) &&
        writtenKeys.contains(plainKey(currentNames[dish.categoryId]) + "::" + plainKey(dish.name)))
      deleted.push_back(dish.id);
  std::unordered_set<std::string> choiceIds, filedNames;
  std::vector<cloud::ValueMap> documents;
  for (const auto& choice : c.copy.choices) {
    choiceIds.insert(choice.id);
    if (!filedNames.insert("choice:" + plainKey(choice.name)).second) throw std::runtime_error("choice name twice");
    documents.push_back(choice.toMap());
  }
  for (const auto& category : c.copy.categories) {
    if (!filedNames.insert("category:" + plainKey(category.name)).second)
      throw std::runtime_error("category name twice");
    for (const auto& id : category.choiceIds)
      if (!choiceIds.contains(id)) throw std::runtime_error("no such choice");
    documents.push_back(category.toMap());
  }
  for (const auto& dish : c.copy.dishes) {
    if (!writtenNames.contains(dish.categoryId)) throw std::runtime_error("no such category");
    for (const auto& id : dish.choiceIds)
      if (!choiceIds.contains(id)) throw std::runtime_error("no such choice");
    documents.push_back(dish.toMap());
  }
  if (documents.size() < c.copy.dishes.size() || categoryReplacements.empty() || choiceReplacements.empty() ||
      deleted.size() > c.current.dishes.size())
    std::abort();
}

// The import's merge written bare: categories and choices matched by key or created, the dishes
// not yet on the menu kept with their category and choices relinked, then checked.
void bareImportOnce(const Case& c) {
  std::unordered_map<std::string, std::string> categoryByKey, categoryNames;
  for (const auto& category : c.current.categories) {
    categoryByKey.emplace(plainKey(category.name), category.id);
    categoryNames.emplace(category.id, category.name);
  }
  std::unordered_map<std::string, std::string> categoryFor;
  std::vector<MenuCategoryModel> categoriesToCreate;
  for (const auto& category : c.imported.categories) {
    const auto [found, fresh] = categoryByKey.try_emplace(plainKey(category.name), category.id);
    if (fresh) {
      categoriesToCreate.push_back(category);
      categoryNames.emplace(category.id, category.name);
    }
    categoryFor.emplace(category.id, found->second);
  }
  std::unordered_set<std::string> keys;
  for (const auto& dish : c.current.dishes)
    keys.insert(plainKey(categoryNames[dish.categoryId]) + "::" + plainKey(dish.name));
  std::vector<MenuItemModel> kept;
  std::unordered_set<std::string> needed;
  for (const auto& dish : c.imported.dishes) {
    const auto mapped = categoryFor.find(dish.categoryId);
    const std::string categoryId = mapped == categoryFor.end() ? dish.categoryId : mapped->second;
    if (!keys.insert(plainKey(categoryNames[categoryId]) + "::" + plainKey(dish.name)).second) continue;
    kept.push_back(dish.withCategoryId(categoryId));
    needed.insert(dish.choiceIds.begin(), dish.choiceIds.end());
  }
  std::unordered_map<std::string, std::string> choiceByKey;
  for (const auto& choice : c.current.choices) choiceByKey.emplace(choiceKey(choice), choice.id);
  std::unordered_map<std::string, std::string> choiceFor;
  std::vector<MenuChoice> choicesToCreate;
  for (const auto& choice : c.imported.choices) {
    if (!needed.contains(choice.id)) continue;
    const auto [found, fresh] = choiceByKey.try_emplace(choiceKey(choice), choice.id);
    if (fresh) choicesToCreate.push_back(choice);
    choiceFor.emplace(choice.id, found->second);
  }
  for (auto& dish : kept) {
    std::vector<std::string> ids;
    for (const auto& id : dish.choiceIds) {
      const auto mapped = choiceFor.find(id);
      ids.push_back(mapped == choiceFor.end() ? id : mapped->second);
    }
    dish = dish.withChoiceIds(std::move(ids));
    if (dish.categoryId.empty() || !(dish.basePrice >= 0) || dish.name.empty()) throw std::runtime_error("refused");
  }
  if (kept.empty()) std::abort();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const Refs refs;
  const Case small = caseOf(200), large = caseOf(2000);
  bench::interleave("A deleted menu's restore planned and dry-run over the current menu",
                    {"restore plan + dry run, 200 dishes over 200", [&] { restorePlanOnce(small, refs); }, {}},
                    {"restore plan + dry run, 2,000 dishes over 2,000", [&] { restorePlanOnce(large, refs); }, {}}, 11,
                    3, 15);
  bench::interleave("A reviewed import planned against the menu (steps before the cloud write)",
                    {"import planning, 200 dishes over 200", [&] { importPlanOnce(small); }, {}},
                    {"import planning, 2,000 dishes over 2,000", [&] { importPlanOnce(large); }, {}}, 11, 3, 15);
  bench::interleave("A deleted menu's restore of 2,000 dishes over 2,000, against the same written bare",
                    {"name keys in hash maps, documents built", [&] { bareRestoreOnce(large); }, {}},
                    {"restorePlan + dryRunRestore", [&] { restorePlanOnce(large, refs); }, {}}, 11, 3, 3);
  bench::interleave("A reviewed import of 2,000 dishes planned against 2,000, against the same written bare",
                    {"name keys in hash maps, relinked, checked", [&] { bareImportOnce(large); }, {}},
                    {"planMenuImport", [&] { importPlanOnce(large); }, {}}, 11, 3, 3);
  return bench::exitCode();
}

// The restore's plan and dry run, and the import's planning, are linear in the menu: for a menu
// ten times larger they should cost at most about fifteen times as much. Each is measured for
// N = 200 and N = 2,000 dishes (30 categories, 200 choices), the two sizes interleaved in the
// same run. Nothing is read or written: the plan and the dry run touch no cloud.
#include "interleaved.h"

#include "core/data/firestore/cloud_client.h"
#include "core/data/firestore/document_store.h"
#include "core/data/firestore/firestore_business_paths.h"
#include "core/data/firestore/network_link.h"
#include "features/menu/data/menu_copy_restore.h"
#include "features/menu/providers/menu_notifiers.h"

#include <QCoreApplication>

#include <cstdlib>
#include <string>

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
  return bench::exitCode();
}

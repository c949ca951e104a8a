// The import's pure steps are linear in the draft and the menu: mapping a draft ten times larger,
// and marking it against a menu ten times larger with its price changes, should cost at most
// about twelve times as much. The two sizes are measured interleaved in the same run.
#include "interleaved.h"

#include "features/menu/models/menu_category_model.h"
#include "features/menu/models/menu_choice.h"
#include "features/menu/models/menu_item_model.h"
#include "features/menu_import/models/menu_import_draft.h"
#include "features/menu_import/services/menu_import_mapper.h"
#include "features/menu_import/services/menu_import_matching.h"
#include "features/menu_import/presentation/menu_import_review_model.h"

#include <QCoreApplication>

#include <cstdlib>
#include <string>

namespace {

using namespace quorvel;

MenuImportChoiceDraft choiceDraft(const std::string& name) {
  MenuImportChoiceDraft choice;
  choice.name = name;
  choice.answers = {{"Small", 0, true}, {"Large", 0.5, false}};
  return choice;
}

// `dishes` dishes in dishes / 10 sections, each with one own choice; a tenth of the dishes are
// numbered ("12. Dish"), every other name is taken twice.
MenuImportDraft draftOf(int dishes) {
  MenuImportDraft draft;
  for (int k = 0; k < dishes / 10; ++k) draft.categories.push_back({"Section " + std::to_string(k), true});
  for (int c = 0; c < dishes / 10; ++c) draft.choices.push_back(choiceDraft("Choice " + std::to_string(c)));
  for (int d = 0; d < dishes; ++d) {
    MenuImportItemDraft item;
    item.name = (d % 10 == 0 ? std::to_string(d) + ". " : std::string()) + "Dish  " + std::to_string(d / 2);
    item.category = "section " + std::to_string(d % (dishes / 10));
    item.basePrice = 4.5 + d % 7;
    item.description = "  With chips  ";
    item.choices = {choiceDraft("Size " + std::to_string(d))};
    draft.items.push_back(std::move(item));
  }
  return draft;
}

struct Menu {
  std::vector<MenuCategoryModel> categories;
  std::vector<MenuChoice> choices;
  std::vector<MenuItemModel> dishes;
};

// Half its dishes share a name with the draft's, some at another price.
Menu menuOf(int dishes) {
  Menu menu;
  for (int k = 0; k < dishes / 10; ++k)
    menu.categories.push_back(MenuCategoryModel{"k" + std::to_string(k), "Section " + std::to_string(k), 0xFF2A9D8Fu, k, {}});
  for (int c = 0; c < dishes / 10; ++c)
    menu.choices.push_back(choiceDraft("Choice " + std::to_string(c * 2)).toChoice("ch" + std::to_string(c)));
  for (int d = 0; d < dishes; ++d)
    menu.dishes.push_back(MenuItemModel{"d" + std::to_string(d), "Dish " + std::to_string(d), "k" + std::to_string(d % (dishes / 10)),
                                        5.0 + d % 3, true, "", {}, {}});
  return menu;
}

struct Case {
  MenuImportDraft draft;
  Menu menu;
};

void mapOnce(const Case& c) {
  const MenuImportMappedData mapped = MenuImportMapper::mapDraftAt(c.draft, 1'700'000'000'000'000);
  if (mapped.items.size() != c.draft.items.size()) std::abort();
}

void markOnce(const Case& c) {
  const MenuImportDraft marked = markImportDuplicates(c.draft, c.menu.dishes, c.menu.choices, c.menu.categories);
  const auto changes = menuImportPriceChanges(c.draft.items, c.menu.dishes, c.menu.categories);
  if (marked.items.size() != c.draft.items.size() || changes.empty()) std::abort();
}

// What the review's first frame asks of its model: the model made from the draft and the rows a
// lazy list shows first (a screenful, 12 rows), whatever the draft's size.
void reviewFirstScreenOnce(const MenuImportDraft& draft) {
  MenuImportReviewModel model(draft, {"Section 0", "Section 1"}, {});
  auto* rows = qobject_cast<QAbstractItemModel*>(model.rows());
  const int shown = std::min(rows->rowCount(), 12);
  for (int row = 0; row < shown; ++row)
    for (int role = MenuImportReviewRows::HeadingRole; role <= MenuImportReviewRows::ChoicesRole; ++role)
      (void)rows->data(rows->index(row, 0), role);
  if (model.summaryItems().isEmpty() || model.choiceRows().isEmpty()) std::abort();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const Case small{draftOf(200), menuOf(200)}, large{draftOf(2000), menuOf(2000)};
  bench::interleave("A reviewed draft mapped into menu records",
                    {"mapDraft, 200 dishes", [&] { mapOnce(small); }, {}},
                    {"mapDraft, 2,000 dishes", [&] { mapOnce(large); }, {}}, 11, 3, 12);
  bench::interleave("A read draft marked against the menu, with its price changes",
                    {"marking + price changes, 200 over 200", [&] { markOnce(small); }, {}},
                    {"marking + price changes, 2,000 over 2,000", [&] { markOnce(large); }, {}}, 11, 3, 12);
  const MenuImportDraft review20 = draftOf(20), review400 = draftOf(400);
  bench::interleave("The review's model for its first screen (lazy rows)",
                    {"review first screen, 20 dishes", [&] { reviewFirstScreenOnce(review20); }, {}},
                    {"review first screen, 400 dishes", [&] { reviewFirstScreenOnce(review400); }, {}}, 11, 3, 1.5);
  return 0;
}

// A live menu snapshot as the notifiers apply it: every document parsed, the lists put in order,
// compared with what is shown and, when changed, cached and shown. The figure is set beside
// reading the same documents with fromMap alone, measured in the same run, rounds interleaved.
// Menu: 2,000 dishes (3 own choices with own prices each), 200 choices, 30 categories.
// Target: at most 1.5x the baseline, for a changed and for an unchanged snapshot.
#include "core/data/business/business_scope.h"
#include "core/data/firebase/connection_status_provider.h"
#include "core/data/firestore/snapshots.h"
#include "core/providers/providers.h"
#include "features/menu/data/menu_firestore_repository.h"
#include "features/menu/data/reused_records.h"
#include "features/menu/providers/menu_providers.h"

#include "interleaved.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace quorvel {
namespace {

cloud::QuerySnapshot snapshotOf(const std::string& collection, std::vector<cloud::ValueMap> maps) {
  std::vector<cloud::DocumentSnapshot> documents;
  for (auto& map : maps) {
    const std::string id = map.at("id").asText();
    documents.emplace_back(cloud::ResourcePath::parse("businesses/bench/" + collection + "/" + id), std::move(map),
                           cloud::SnapshotMetadata{false, false});
  }
  return cloud::QuerySnapshot(std::move(documents), cloud::SnapshotMetadata{false, false});
}

struct Menu {
  cloud::QuerySnapshot dishes, categories, choices;
};

// `version` changes the last dish's price, so a changed snapshot differs only at its end.
Menu menu(int version) {
  std::vector<cloud::ValueMap> dishes, categories, choices;
  for (int c = 0; c < 200; ++c) {
    std::vector<ChoiceAnswer> answers;
    for (int a = 0; a < 4; ++a)
      answers.push_back(ChoiceAnswer{"a" + std::to_string(a), "Answer " + std::to_string(a), 0.5 * a, a == 0});
    choices.push_back(MenuChoice{"ch" + std::to_string(c), "Choice " + std::to_string(c), ChoicePick::one,
                                 std::nullopt, c % 2 == 0, answers}
                          .toMap());
  }
  for (int k = 0; k < 30; ++k)
    categories.push_back(MenuCategoryModel{"k" + std::to_string(k), "Category " + std::to_string(k), 0xFF2A9D8Fu, k,
                                           {"ch" + std::to_string(k)}}
                             .toMap());
  for (int d = 0; d < 2000; ++d) {
    MenuItemModel dish{std::to_string(1'700'000'000'000'000LL + d), "Dish number " + std::to_string(d),
                       "k" + std::to_string(d % 30), 9.5 + (d == 1999 ? version : 0), true, "Served hot", {}, {}};
    for (int c = 0; c < 3; ++c) {
      const std::string choiceId = "ch" + std::to_string((d + c * 7) % 200);
      dish.choiceIds.push_back(choiceId);
      dish.choicePrices.set(choiceId, AnswerPrices{{"a1", 1.25}, {"a2", 1.5}});
    }
    dishes.push_back(dish.toMap());
  }
  return {snapshotOf("menuItems", std::move(dishes)), snapshotOf("categories", std::move(categories)),
          snapshotOf("choices", std::move(choices))};
}

class BenchRepository final : public MenuFirestoreRepository {
 public:
  BenchRepository() : MenuFirestoreRepository("bench", nullptr, nullptr, {}) {}
  mutable StreamController<MenuItemsSnapshot> items;
  mutable StreamController<MenuCategoriesSnapshot> categories;
  mutable StreamController<MenuChoicesSnapshot> choices;
  Stream<MenuItemsSnapshot> watchMenuItems() const override { return items.stream(); }
  Stream<MenuCategoriesSnapshot> watchCategories() const override { return categories.stream(); }
  Stream<MenuChoicesSnapshot> watchChoices() const override { return choices.stream(); }
};

}  // namespace
}  // namespace quorvel

int main(int argc, char** argv) {
  using namespace quorvel;
  QCoreApplication application(argc, argv);
  const Menu menus[2] = {menu(0), menu(1)};
  auto repository = std::make_shared<BenchRepository>();
  ProviderContainer container({
      currentBusinessIdProvider.overrideWithValue("bench"),
      menuFirestoreRepositoryProvider.overrideWithValue(repository),
      connectionStatusProvider.overrideWithValue(AsyncValue<ConnectionStatus>::data(ConnectionStatus::online)),
  });
  int notified = 0;
  std::vector<ProviderSubscription> watching;
  watching.push_back(container.listen(menuProvider, [&](const auto&) { ++notified; }));
  watching.push_back(container.listen(menuCategoriesProvider, [&](const auto&) { ++notified; }));
  watching.push_back(container.listen(menuChoicesProvider, [&](const auto&) { ++notified; }));

  // Each collection read live keeps its last snapshot's records, as the repository's streams do.
  ReusedRecords<MenuItemModel> keptDishes;
  ReusedRecords<MenuCategoryModel> keptCategories;
  ReusedRecords<MenuChoice> keptChoices;
  auto apply = [&](const Menu& m) {
    repository->items.add(menuItemsSnapshotOf(m.dishes, keptDishes));
    repository->categories.add(menuCategoriesSnapshotOf(m.categories, keptCategories));
    repository->choices.add(menuChoicesSnapshotOf(m.choices, keptChoices));
  };
  auto baseline = [&](const Menu& m) {
    std::size_t read = 0;
    for (const auto& d : m.dishes.documents()) read += MenuItemModel::fromMap(*d.data()).choiceIds.size();
    for (const auto& d : m.categories.documents()) read += MenuCategoryModel::fromMap(*d.data()).choiceIds.size();
    for (const auto& d : m.choices.documents()) read += MenuChoice::fromMap(*d.data()).answers.size();
    return read;
  };

  const int rounds = argc > 1 ? std::max(5, std::atoi(argv[1])) : 21;
  std::size_t sink = 0;
  int shown = 1;
  apply(menus[shown]);
  // The baseline reads the menu the subject is about to apply, so both parse the same documents.
  int next = 0;
  const bench::Side base{"fromMap alone (baseline)", [&] { sink += baseline(menus[next]); }, {}};
  const bench::Side changed{"notifiers, changed snapshot", [&] { apply(menus[next]); },
                            [&] { shown = next; next = 1 - next; }};
  std::printf("menu snapshot: 2,000 dishes (3 own choices with own prices each), 200 choices, 30 categories\n");
  bench::interleave("a snapshot that differs from what is shown: parsed, sorted, compared, cached, shown", base, changed,
                    rounds, 3, 1.5);
  next = shown;
  const bench::Side unchanged{"notifiers, unchanged snapshot", [&] { apply(menus[shown]); }, {}};
  bench::interleave("the snapshot shown, delivered again: parsed, sorted, compared", base, unchanged, rounds, 3, 1.5);
  std::printf("(notifications %d, read %zu)\n", notified, sink);
  return bench::exitCode();
}

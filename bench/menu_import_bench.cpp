// The import's pure steps are linear in the draft and the menu: mapping a draft ten times larger,
// and marking it against a menu ten times larger with its price changes, should cost at most
// about twelve times as much. The review screen's first frame, offscreen at 1280x720 with its
// view model made from the draft, should cost at most 1.5 times as much for 400 dishes as for
// 20, since its list makes rows only for what is in view. The two sizes of each figure are
// measured interleaved in the same run.
// Each large case is also measured against the same work done bare: mapping and marking written
// directly over the records with QString's simplified().toLower() for name keys (at most 2x and
// 5x: ours also keeps Unicode white space and serial numbers the way the reading writes them),
// and the review's first frame against as many plain rectangles with a text as the review shows
// texts, made over the same shown window and drawn (at most 3x; the bare items have no bindings,
// model, theme or controls, so a whole screen costs a few times as much).
#include "first_frame.h"
#include "interleaved.h"

#include "core/data/business/business_settings_provider.h"
#include "core/providers/providers.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/provider_scope.h"
#include "support/sample_window.h"

#include "features/menu/models/menu_category_model.h"
#include "features/menu/models/menu_choice.h"
#include "features/menu/models/menu_item_model.h"
#include "features/menu_import/models/menu_import_draft.h"
#include "features/menu_import/services/menu_import_mapper.h"
#include "features/menu_import/services/menu_import_matching.h"
#include "features/menu_import/presentation/menu_import_review_model.h"
#include "screen_application.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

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

std::string plainText(const std::string& text) { return QString::fromUtf8(text).simplified().toStdString(); }
std::string plainKey(const std::string& text) { return QString::fromUtf8(text).simplified().toLower().toStdString(); }

// A leading "12. " (or "#3) ", "a- ") taken off.
std::string withoutSerial(const std::string& name) {
  std::size_t at = name[0] == '#' ? 1 : 0;
  const std::size_t digits = at;
  while (at < name.size() && std::isdigit((unsigned char)name[at])) ++at;
  if (at == digits && at < name.size() && std::isalpha((unsigned char)name[at])) ++at;
  if (at == 0 || at + 1 >= name.size() || !std::strchr(".)]-", name[at]) || name[at + 1] != ' ') return name;
  return name.substr(at + 2);
}

// mapDraft written bare: categories by name key in the order first met, each choice a record,
// each dish a record with its own choices, a repeated name numbered.
void bareMapOnce(const Case& c) {
  const std::string t = "1700000000000000";
  std::vector<MenuCategoryModel> categories;
  std::unordered_map<std::string, std::string> categoryIds;
  const auto addCategory = [&](const std::string& raw) {
    std::string name = withoutSerial(plainText(raw));
    std::string key = plainKey(name);
    if (key.empty() || categoryIds.contains(key)) return;
    const std::string id = "import_category_" + t + "_" + std::to_string(categories.size());
    categoryIds.emplace(std::move(key), id);
    categories.push_back(MenuCategoryModel{id, std::move(name), 0xFF2A9D8Fu, std::int64_t(categories.size()), {}});
  };
  for (const auto& category : c.draft.categories)
    if (category.included) addCategory(category.name);
  for (const auto& item : c.draft.items)
    if (item.included) addCategory(item.category);
  std::vector<MenuChoice> choices;
  const auto addChoice = [&](const MenuImportChoiceDraft& draft, const std::string& id) {
    std::vector<ChoiceAnswer> answers;
    for (const auto& answer : draft.answers)
      answers.push_back(
          {id + "_" + std::to_string(answers.size()), plainText(answer.name), answer.priceDelta, answer.isDefault});
    choices.push_back(MenuChoice{id, plainText(draft.name), ChoicePick::one, std::nullopt, draft.mustAsk,
                                 SharedList<ChoiceAnswer>(std::move(answers))});
  };
  for (std::size_t k = 0; k < c.draft.choices.size(); ++k)
    if (c.draft.choices[k].included) addChoice(c.draft.choices[k], "import_choice_" + t + "_" + std::to_string(k));
  std::vector<MenuItemModel> dishes;
  std::unordered_map<std::string, int> seen;
  for (const auto& item : c.draft.items) {
    if (!item.included) continue;
    const std::string id = "import_item_" + t + "_" + std::to_string(dishes.size());
    std::vector<std::string> own;
    for (std::size_t l = 0; l < item.choices.size(); ++l) {
      if (!item.choices[l].included) continue;
      own.push_back(id + "_choice_" + std::to_string(l));
      addChoice(item.choices[l], own.back());
    }
    const std::string name = withoutSerial(plainText(item.name));
    const int before = seen[plainKey(name)]++;
    const auto category = categoryIds.find(plainKey(withoutSerial(plainText(item.category))));
    dishes.push_back(MenuItemModel{id,
                                   before == 0 ? name : name + " (duplicate " + std::to_string(before + 1) + ")",
                                   category == categoryIds.end() ? std::string() : category->second,
                                   std::max(0.0, item.basePrice),
                                   item.isAvailable,
                                   plainText(item.description),
                                   SharedList<std::string>(std::move(own)),
                                   {}});
  }
  if (dishes.size() != c.draft.items.size()) std::abort();
}

// Marking and price changes written bare: the menu's keys in hash sets, the draft copied with
// the known ones left out, the known dishes at another price listed.
void bareMarkOnce(const Case& c) {
  std::unordered_map<std::string, std::string> categoryNames;
  std::unordered_set<std::string> categoryKeys;
  for (const auto& category : c.menu.categories) {
    categoryNames.emplace(category.id, category.name);
    categoryKeys.insert(plainKey(category.name));
  }
  const auto dishKey = [](const std::string& category, const std::string& name) {
    return plainKey(category) + "::" + plainKey(name);
  };
  const auto choiceKey = [](const std::string& name, const std::vector<std::pair<std::string, std::int64_t>>& answers) {
    std::string key = plainKey(name);
    for (const auto& [answer, pence] : answers) key += "|" + plainKey(answer) + ":" + std::to_string(pence);
    return key;
  };
  std::unordered_map<std::string, const MenuItemModel*> dishes;
  for (const auto& dish : c.menu.dishes) {
    const auto category = categoryNames.find(dish.categoryId);
    dishes.emplace(dishKey(category == categoryNames.end() ? std::string() : category->second, dish.name), &dish);
  }
  std::unordered_set<std::string> choiceKeys;
  for (const auto& choice : c.menu.choices) {
    std::vector<std::pair<std::string, std::int64_t>> answers;
    for (const auto& answer : choice.answers) answers.emplace_back(answer.name, std::llround(answer.priceDelta * 100));
    choiceKeys.insert(choiceKey(choice.name, answers));
  }
  MenuImportDraft marked;
  for (const auto& category : c.draft.categories)
    if (!categoryKeys.contains(plainKey(category.name))) marked.categories.push_back(category);
  for (const auto& choice : c.draft.choices) {
    std::vector<std::pair<std::string, std::int64_t>> answers;
    for (const auto& answer : choice.answers) answers.emplace_back(answer.name, std::llround(answer.priceDelta * 100));
    marked.choices.push_back(choice);
    if (choiceKeys.contains(choiceKey(choice.name, answers))) {
      marked.choices.back().included = false;
      marked.choices.back().warnings.push_back("Already in your choices");
    }
  }
  struct PriceChange {
    std::string id, name, categoryName;
    double oldPrice, newPrice;
  };
  std::vector<PriceChange> changes;
  std::unordered_set<const MenuItemModel*> matched;
  for (const auto& item : c.draft.items) {
    marked.items.push_back(item);
    const auto found = dishes.find(dishKey(item.category, item.name));
    if (found == dishes.end()) continue;
    marked.items.back().included = false;
    marked.items.back().warnings.push_back("Already in your menu");
    const MenuItemModel& dish = *found->second;
    if (!matched.insert(&dish).second || std::llround(dish.basePrice * 100) == std::llround(item.basePrice * 100))
      continue;
    changes.push_back({dish.id, dish.name, categoryNames[dish.categoryId], dish.basePrice,
                       double(std::llround(item.basePrice * 100)) / 100});
  }
  if (marked.items.size() != c.draft.items.size() || changes.empty()) std::abort();
}

// The review screen's first frame: its view model made from the draft, the screen opened as the
// import opens it, over a window already shown, and the window drawn.
struct ReviewWindow {
  ProviderContainer container{std::vector<ProviderOverride>{
      knownBusinessSettingsProvider.overrideWithValue(AsyncValue<BusinessSettings>::data(poundSettings()))}};
  QQmlEngine engine;
  std::unique_ptr<QObject> root;
  QQuickWindow* window = nullptr;
  QQuickItem* context = nullptr;
  std::unique_ptr<MenuImportReviewModel> review;
  std::optional<QCoro::Task<std::optional<QVariant>>> opening;

  static BusinessSettings poundSettings() {
    BusinessSettings settings;
    settings.currencyCode = "GBP";
    settings.currencySymbol = "\u00a3";
    return settings;
  }

  ReviewWindow() {
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData(
        testing::sampleWindowQml(1280, 720, "Item { objectName: 'context'; anchors.fill: parent }").toUtf8(),
        QUrl(QStringLiteral("file:///menu_import_bench.qml")));
    root.reset(component.beginCreate(engine.rootContext()));
    window = qobject_cast<QQuickWindow*>(root.get());
    if (!window) {
      std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
      std::abort();
    }
    provider_scope::install(*window, [this] { return &container; });
    component.completeCreate();
    context = root->findChild<QQuickItem*>(QStringLiteral("context"));
    if (window->grabWindow().isNull()) std::abort();
  }

  void open(const MenuImportDraft& draft) {
    review = std::make_unique<MenuImportReviewModel>(draft, std::vector<std::string>{"Section 0", "Section 1"},
                                                     std::vector<MenuImportPriceChange>{});
    opening.emplace(showAppDialog(context, {QStringLiteral("Quorvel.MenuImport"), QStringLiteral("MenuImportReviewScreen")},
                                  QVariantMap{{QStringLiteral("review"),
                                               QVariant::fromValue(static_cast<QObject*>(review.get()))}}));
    if (!openDialogOf(context)) std::abort();
    if (window->grabWindow().isNull()) std::abort();
  }

  void close() {
    QMetaObject::invokeMethod(openDialogOf(context), "finish", Q_ARG(QVariant, QVariant()));
    bench::settle();
    if (openDialogOf(context)) std::abort();
    opening.reset();
    review.reset();
  }
};

}  // namespace

int main(int argc, char** argv) {
  bench::ScreenApplication application(argc, argv);
  const Case small{draftOf(200), menuOf(200)}, large{draftOf(2000), menuOf(2000)};
  bench::interleave("A reviewed draft mapped into menu records",
                    {"mapDraft, 200 dishes", [&] { mapOnce(small); }, {}},
                    {"mapDraft, 2,000 dishes", [&] { mapOnce(large); }, {}}, 11, 3, 12);
  bench::interleave("A read draft marked against the menu, with its price changes",
                    {"marking + price changes, 200 over 200", [&] { markOnce(small); }, {}},
                    {"marking + price changes, 2,000 over 2,000", [&] { markOnce(large); }, {}}, 11, 3, 12);
  bench::interleave("A reviewed draft of 2,000 dishes mapped into menu records, against the same written bare",
                    {"records built directly", [&] { bareMapOnce(large); }, {}},
                    {"mapDraft", [&] { mapOnce(large); }, {}}, 11, 3, 2);
  bench::interleave("A read draft of 2,000 dishes marked against a menu of 2,000, against the same written bare",
                    {"hash sets of plain keys", [&] { bareMarkOnce(large); }, {}},
                    {"markImportDuplicates + menuImportPriceChanges", [&] { markOnce(large); }, {}}, 11, 3, 5);
  const MenuImportDraft review20 = draftOf(20), review400 = draftOf(400);
  ReviewWindow shown;
  bench::interleave("The review screen's first frame, offscreen 1280x720",
                    {"review of 20 dishes", [&] { shown.open(review20); }, [&] { shown.close(); }},
                    {"review of 400 dishes", [&] { shown.open(review400); }, [&] { shown.close(); }}, 9, 3, 1.5);
  const int before = bench::shownTexts(shown.window);
  shown.open(review400);
  bench::PlainItemsOver plain(shown.engine, shown.window, bench::shownTexts(shown.window) - before);
  shown.close();
  bench::interleave("The review screen's first frame against plain items, offscreen 1280x720",
                    {plain.name(), [&] { plain.show(); }, [&] { plain.hide(); }},
                    {"review of 400 dishes", [&] { shown.open(review400); }, [&] { shown.close(); }}, 9, 3, 3);
  return bench::exitCode();
}

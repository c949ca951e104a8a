/*
 * Finds where a choice is used, sorts dishes into groups by category and words the prices dishes
 * set for a choice. All of it is computed from the lists passed in. The groups hold pointers into
 * the caller's dish and category vectors, so they must be dropped before those vectors change.
 */
#include "features/menu/presentation/menu_choice_rules.h"

#include "core/format/money_format.h"

#include <algorithm>
#include <map>
#include <set>

namespace quorvel {

namespace {
bool holdsChoiceId(const SharedList<std::string>& ids, const std::string& choiceId) {
  return std::find(ids.begin(), ids.end(), choiceId) != ids.end();
}
}  // namespace

ChoiceUse choiceUseOf(const std::string& choiceId, const std::vector<MenuItemModel>& dishes,
                      const std::vector<MenuCategoryModel>& categories) {
  ChoiceUse use;
  std::set<std::string> carrying;
  for (const MenuCategoryModel& category : categories) {
    if (!holdsChoiceId(category.choiceIds, choiceId)) continue;
    carrying.insert(category.id);
    use.categoryNames.append(QString::fromStdString(category.name));
  }
  for (const MenuItemModel& dish : dishes) {
    // A dish counts only when no carrying category already covers it: with the choice on Pizza, a
    // pizza that also lists it adds 0, a salad that lists it adds 1.
    if (holdsChoiceId(dish.choiceIds, choiceId) && !carrying.count(dish.categoryId)) ++use.ownDishes;
  }
  return use;
}

std::vector<ChoiceDishGroup> choiceDishGroups(const std::vector<MenuItemModel>& dishes,
                                              const std::vector<MenuCategoryModel>& categories, const QString& search) {
  const QString q = search.trimmed().toLower();
  std::map<std::string, std::size_t> groupOf;
  std::vector<ChoiceDishGroup> groups;
  groups.reserve(categories.size() + 1);
  for (const MenuCategoryModel& category : categories) {
    // For a repeated category id the first one keeps the group.
    if (groupOf.count(category.id)) continue;
    groupOf.emplace(category.id, groups.size());
    groups.push_back(ChoiceDishGroup{&category, {}});
  }
  // The last group takes dishes whose category id is unknown; its null category marks it.
  const std::size_t orphans = groups.size();
  groups.push_back(ChoiceDishGroup{});
  for (const MenuItemModel& dish : dishes) {
    if (!q.isEmpty() && !QString::fromStdString(dish.name).toLower().contains(q)) continue;
    auto found = groupOf.find(dish.categoryId);
    groups[found == groupOf.end() ? orphans : found->second].dishes.push_back(&dish);
  }
  // Empty groups go only after the filling, since groupOf holds positions that an earlier removal
  // would shift.
  std::erase_if(groups, [](const ChoiceDishGroup& group) { return group.dishes.empty(); });
  return groups;
}

bool holdsOwnPricesFor(const MenuItemModel& dish, const std::string& choiceId) {
  const AnswerPrices* prices = dish.choicePrices.find(choiceId);
  return prices && !prices->empty();
}

QString ownPricesLine(const MenuChoice& choice, const std::vector<MenuItemModel>& dishes, const QString& currencySymbol) {
  QStringList parts;
  for (const MenuItemModel& dish : dishes) {
    if (!holdsOwnPricesFor(dish, choice.id)) continue;
    QStringList prices;
    // The lookup can't give null here: holdsOwnPricesFor has just found a non-empty entry.
    for (const auto& [answerId, price] : *dish.choicePrices.find(choice.id)) {
      for (const ChoiceAnswer& answer : choice.answers) {
        if (answer.id != answerId) continue;
        prices.append(QString::fromStdString(answer.name) + QStringLiteral(" ") + formatMoney(price, currencySymbol, true));
      }
    }
    parts.append(QString::fromStdString(dish.name) + QStringLiteral(" (") + prices.join(QStringLiteral(", ")) +
                 QStringLiteral(")"));
  }
  return QStringLiteral("Own prices on: ") + parts.join(QStringLiteral(", "));
}

}  // namespace quorvel

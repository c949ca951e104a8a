/*
 * Turns the loading states of the choices, categories and connection into what the dialog shows,
 * and keeps the staff's picks in step with it. Every change of dish, category, picks or watched
 * provider ends in rebuild(), which derives the view, then the picks, then the options and the
 * cards. The unit price and the final result read the options of that last rebuild, so they agree
 * with the cards on screen.
 */
#include "features/orders/presentation/dish_choices_model.h"

#include "core/format/text_limits.h"
#include "core/data/firebase/connection_status_provider.h"
#include "core/providers/known.h"
#include "core/providers/providers.h"
#include "features/menu/models/dish_choices.h"
#include "features/menu/providers/menu_derived_providers.h"
#include "core/sales_domain/order_item_model.h"
#include "features/orders/presentation/ordering_menu.h"

namespace quorvel {

DishChoicesView dishChoicesView(const MenuItemModel& dish, const std::optional<MenuCategoryModel>& givenCategory,
                                const AsyncValue<std::map<std::string, MenuChoice>>& choices,
                                const AsyncValue<std::map<std::string, MenuCategoryModel>>& categories,
                                const AsyncValue<ConnectionStatus>& connection) {
  DishChoicesView view;
  // Only a known connection state counts as offline; while it is still unknown, loading choices
  // are shown as loading.
  const bool offline =
      factState(connection) == FactState::known && connection.value() == ConnectionStatus::offline;
  const FactState choicesState = factState(choices);
  // Choices still loading while offline may not arrive, so the view leaves loading and the next
  // test sets the error text instead.
  view.loading = choicesState == FactState::loading && !offline;
  if (choicesState != FactState::known && !view.loading)
    view.choicesError = QStringLiteral("Couldn't load this dish's choices.");
  const FactState categoriesState = factState(categories);
  // Categories that are still loading give no message; the given category is used in the meantime.
  if (categoriesState == FactState::failed)
    view.categoryError = QStringLiteral("Couldn't load this dish's category. Some of its choices may be missing.");

  std::optional<MenuCategoryModel> category = givenCategory;
  // Once the categories are known they win over the given one, even when the dish's category is
  // not among them: then the dish is resolved with no category rather than with an outdated one.
  if (categoriesState == FactState::known) {
    const auto found = categories.value().find(dish.categoryId);
    category = found == categories.value().end() ? std::nullopt : std::optional<MenuCategoryModel>(found->second);
  }
  static const std::map<std::string, MenuChoice> noChoices;
  const ResolvedDishChoices resolved = resolveDishChoices(dishChoiceIds(dish, category ? &*category : nullptr),
                                                          choicesState == FactState::known ? choices.value() : noChoices);
  view.known = resolved.found;
  // Until the choices are known the ids are looked up in an empty map, so the missing ones mean
  // something only after that.
  if (choicesState == FactState::known && !resolved.missing.empty()) {
    view.missingError = resolved.missing.size() == 1
                            ? QStringLiteral("Couldn't load 1 of this dish's choices.")
                            : QStringLiteral("Couldn't load %1 of this dish's choices.").arg(resolved.missing.size());
  }
  return view;
}

DishChoicesModel::DishChoicesModel(QObject* parent)
    : ScreenModel(parent),
      cards_(std::make_unique<RowList<DishChoiceCard>>(
          std::vector<RowRole<DishChoiceCard>>{
              {"key", [](const DishChoiceCard& card) { return QVariant(QStringLiteral("dish-choice-") + card.choiceId); }},
              {"choiceId", [](const DishChoiceCard& card) { return QVariant(card.choiceId); }},
              {"choice", [](const DishChoiceCard& card) { return QVariant::fromValue(card.choice); }},
              {"picked", [](const DishChoiceCard& card) { return QVariant(card.picked); }},
              {"ownPrices", [](const DishChoiceCard& card) { return QVariant::fromValue(card.ownPrices); }}},
          [](const DishChoiceCard& card) { return card.choiceId; }, this)) {}

DishChoicesModel::~DishChoicesModel() = default;

QVariant DishChoicesModel::dish() const { return QVariant::fromValue(dish_); }

void DishChoicesModel::setDish(const QVariant& dish) {
  // A value of another type is ignored and the previous dish stays, whereas setCategory treats
  // such a value as no category.
  if (!dish.canConvert<MenuItemModel>()) return;
  dish_ = dish.value<MenuItemModel>();
  rebuild();
}

QVariant DishChoicesModel::category() const { return category_ ? QVariant::fromValue(*category_) : QVariant(); }

void DishChoicesModel::setCategory(const QVariant& category) {
  category_ = category.canConvert<MenuCategoryModel>() ? std::optional(category.value<MenuCategoryModel>())
                                                       : std::nullopt;
  rebuild();
}

// The steps depend on each other in this order: the picks are settled against the known choices
// before the options and the cards read them. Without a container nothing can be read, so the view
// is a plain loading one.
void DishChoicesModel::rebuild() {
  ProviderContainer* found = container();
  if (found) {
    view_ = dishChoicesView(dish_, category_, found->read(menuChoicesByIdProvider),
                            found->read(menuCategoriesByIdProvider), found->read(connectionStatusProvider));
  } else {
    view_ = DishChoicesView();
    view_.loading = true;
  }
  seedAndNormalisePicks(picks_, view_.known);
  options_ = pickedAnswers(view_.known, picks_, dish_.choicePrices);
  std::vector<DishChoiceCard> cards;
  for (const MenuChoice& choice : view_.known) {
    QStringList picked;
    const auto entry = picks_.find(choice.id);
    if (entry != picks_.end())
      for (const std::string& id : entry->second) picked << QString::fromStdString(id);
    cards.push_back({QString::fromStdString(choice.id), choice, picked, dish_.choicePrices});
  }
  cards_->replace(std::move(cards));
  // This is the signal without arguments. The private overload that takes a pointer is the
  // watchers' callback, and it would call rebuild() again.
  Q_EMIT changed();
}

double DishChoicesModel::unitPrice() const { return OrderItemModel::unitPriceFor(options_, dish_.basePrice); }

void DishChoicesModel::setPicks(const QString& choiceId, const QStringList& picked) {
  // The list replaces all earlier picks of this choice, and the set drops repeated ids. The cards
  // show the picks as rebuild() leaves them, which may differ from what was passed in.
  std::set<std::string> next;
  for (const QString& id : picked) next.insert(id.toStdString());
  picks_[choiceId.toStdString()] = std::move(next);
  rebuild();
}

QString DishChoicesModel::noteError(const QString& note) const {
  return textTooLong(note, textLimits::lineNote).value_or(QString());
}

QVariant DishChoicesModel::result(const QString& note) const {
  if (view_.loading || !noteError(note).isEmpty()) return {};
  for (const MenuChoice& choice : view_.known) {
    const auto entry = picks_.find(choice.id);
    // A choice without an entry is checked as an empty set of picks, so one that was left
    // unanswered is still judged by its own rules.
    if (choicePicks(choice, entry == picks_.end() ? std::set<std::string>{} : entry->second).problem) return {};
  }
  return QVariant::fromValue(DishChoicesResult{options_, note.trimmed().toStdString()});
}

}  // namespace quorvel

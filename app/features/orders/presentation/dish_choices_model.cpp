#include "features/orders/presentation/dish_choices_model.h"

#include "core/data/firebase/connection_status_provider.h"
#include "core/providers/known.h"
#include "core/providers/providers.h"
#include "features/menu/models/dish_choices.h"
#include "features/menu/providers/menu_derived_providers.h"
#include "core/format/money.h"
#include "core/sales_domain/order_item_model.h"
#include "features/orders/presentation/ordering_menu.h"

namespace quorvel {

DishChoicesView dishChoicesView(const MenuItemModel& dish, const std::optional<MenuCategoryModel>& givenCategory,
                                const AsyncValue<std::map<std::string, MenuChoice>>& choices,
                                const AsyncValue<std::map<std::string, MenuCategoryModel>>& categories,
                                const AsyncValue<ConnectionStatus>& connection) {
  DishChoicesView view;
  const bool offline =
      factState(connection) == FactState::known && connection.value() == ConnectionStatus::offline;
  const FactState choicesState = factState(choices);
  view.loading = choicesState == FactState::loading && !offline;
  if (choicesState != FactState::known && !view.loading)
    view.choicesError = QStringLiteral("Couldn't load this dish's choices.");
  const FactState categoriesState = factState(categories);
  if (categoriesState == FactState::failed)
    view.categoryError = QStringLiteral("Couldn't load this dish's category. Some of its choices may be missing.");

  std::optional<MenuCategoryModel> category = givenCategory;
  if (categoriesState == FactState::known) {
    const auto found = categories.value().find(dish.categoryId);
    category = found == categories.value().end() ? std::nullopt : std::optional<MenuCategoryModel>(found->second);
  }
  static const std::map<std::string, MenuChoice> noChoices;
  const ResolvedDishChoices resolved = resolveDishChoices(dishChoiceIds(dish, category ? &*category : nullptr),
                                                          choicesState == FactState::known ? choices.value() : noChoices);
  view.known = resolved.found;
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
  Q_EMIT changed();
}

double DishChoicesModel::unitPrice() const { return OrderItemModel::unitPriceFor(options_, dish_.basePrice); }

void DishChoicesModel::setPicks(const QString& choiceId, const QStringList& picked) {
  std::set<std::string> next;
  for (const QString& id : picked) next.insert(id.toStdString());
  picks_[choiceId.toStdString()] = std::move(next);
  rebuild();
}

QVariant DishChoicesModel::result(const QString& note) const {
  if (view_.loading) return {};
  for (const MenuChoice& choice : view_.known) {
    const auto entry = picks_.find(choice.id);
    if (choicePicks(choice, entry == picks_.end() ? std::set<std::string>{} : entry->second).problem) return {};
  }
  return QVariant::fromValue(DishChoicesResult{options_, note.trimmed().toStdString()});
}

QVariant ChoiceCardModel::choice() const { return QVariant::fromValue(choice_); }

void ChoiceCardModel::setChoice(const QVariant& choice) {
  if (!choice.canConvert<MenuChoice>()) return;
  choice_ = choice.value<MenuChoice>();
  Q_EMIT changed();
}

QStringList ChoiceCardModel::picked() const {
  QStringList list;
  for (const std::string& id : picked_) list << QString::fromStdString(id);
  return list;
}

void ChoiceCardModel::setPicked(const QStringList& picked) {
  std::set<std::string> next;
  for (const QString& id : picked) next.insert(id.toStdString());
  if (next == picked_) return;
  picked_ = std::move(next);
  Q_EMIT changed();
}

QVariant ChoiceCardModel::ownPrices() const { return QVariant::fromValue(ownPrices_); }

void ChoiceCardModel::setOwnPrices(const QVariant& prices) {
  ownPrices_ = prices.canConvert<ChoicePrices>() ? prices.value<ChoicePrices>() : ChoicePrices{};
  Q_EMIT changed();
}

std::vector<ChoiceAnswerRow> choiceAnswerRows(const MenuChoice& choice, const std::set<std::string>& picked,
                                              const ChoicePrices& ownPrices) {
  const ChoicePicks standing = choicePicks(choice, picked);
  const bool radio = choice.pick == ChoicePick::one;
  std::vector<ChoiceAnswerRow> rows;
  if (radio && showsNoAnswerRow(choice))
    rows.push_back({QString(), QStringLiteral("None"), 0.0, false, standing.picks.empty()});
  for (const ChoiceAnswer& answer : choice.answers) {
    const double price = answerPrice(ownPrices, choice.id, answer);
    const bool checked = radio ? !standing.picks.empty() && standing.picks.front() == answer.id
                               : std::find(standing.picks.begin(), standing.picks.end(), answer.id) !=
                                     standing.picks.end();
    rows.push_back({QString::fromStdString(answer.id), QString::fromStdString(answer.name), price,
                    Money::pence(price) != 0, checked});
  }
  return rows;
}

ChoiceCardModel::ChoiceCardModel(QObject* parent)
    : QObject(parent),
      rows_(std::make_unique<RowList<ChoiceAnswerRow>>(
          std::vector<RowRole<ChoiceAnswerRow>>{
              {"key", [](const ChoiceAnswerRow& row) { return QVariant(QStringLiteral("choice-answer-") + (row.answerId.isEmpty() ? QStringLiteral("none") : row.answerId)); }},
              {"answerId", [](const ChoiceAnswerRow& row) { return QVariant(row.answerId); }},
              {"name", [](const ChoiceAnswerRow& row) { return QVariant(row.name); }},
              {"price", [](const ChoiceAnswerRow& row) { return QVariant(row.price); }},
              {"showsPrice", [](const ChoiceAnswerRow& row) { return QVariant(row.showsPrice); }},
              {"checked", [](const ChoiceAnswerRow& row) { return QVariant(row.checked); }}},
          [](const ChoiceAnswerRow& row) { return row.answerId; }, this)) {
  // The choice, the picks and the prices each tell `changed` when set.
  connect(this, &ChoiceCardModel::changed, this,
          [this] { rows_->replace(choiceAnswerRows(choice_, picked_, ownPrices_)); });
}

ChoiceCardModel::~ChoiceCardModel() = default;

QStringList ChoiceCardModel::tapped(const QString& answerId, bool checked) const {
  QStringList list;
  for (const std::string& id : toggledPicks(choice_, picked_, answerId.toStdString(), checked))
    list << QString::fromStdString(id);
  return list;
}

}  // namespace quorvel

/*
 * Turns one choice, the picks made so far and the dish's own prices into the rows that a QML card
 * draws. The setters store their value and emit `changed`; the model listens to its own signal and
 * rebuilds the rows from the three fields together. A tap alters nothing here: `tapped` works out
 * the new picks, and they count only once they come back through `setPicked`.
 */
#include "features/menu/presentation/choice_card_model.h"

#include "core/format/money.h"
#include "features/menu/models/dish_choices.h"

#include <algorithm>

namespace quorvel {

QVariant ChoiceCardModel::choice() const { return QVariant::fromValue(choice_); }

void ChoiceCardModel::setChoice(const QVariant& choice) {
  // A value that holds no MenuChoice is ignored, and the card keeps the choice it had.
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
  // Compared as sets, so order and repeats make no difference: "b, a, a" equals "a, b". Equal
  // picks send no signal and rebuild no rows.
  if (next == picked_) return;
  picked_ = std::move(next);
  Q_EMIT changed();
}

QVariant ChoiceCardModel::ownPrices() const { return QVariant::fromValue(ownPrices_); }

void ChoiceCardModel::setOwnPrices(const QVariant& prices) {
  // Unlike in `setChoice`, a value of another type is not ignored: it clears the own prices.
  ownPrices_ = prices.canConvert<ChoicePrices>() ? prices.value<ChoicePrices>() : ChoicePrices{};
  Q_EMIT changed();
}

std::vector<ChoiceAnswerRow> choiceAnswerRows(const MenuChoice& choice, const std::set<std::string>& picked,
                                              const ChoicePrices& ownPrices) {
  // The ticks come from the picks that `choicePicks` lets stand, not from the raw set, so they
  // agree with `problem()`, which asks the same function.
  const ChoicePicks standing = choicePicks(choice, picked);
  const bool radio = choice.pick == ChoicePick::one;
  std::vector<ChoiceAnswerRow> rows;
  if (radio && showsNoAnswerRow(choice))
    rows.push_back({QString(), QStringLiteral("None"), 0.0, false, standing.picks.empty()});
  for (const ChoiceAnswer& answer : choice.answers) {
    const double price = answerPrice(ownPrices, choice.id, answer);
    // A radio card looks only at the first standing pick, so two picks cannot light two radio
    // buttons.
    const bool checked = radio ? !standing.picks.empty() && standing.picks.front() == answer.id
                               : std::find(standing.picks.begin(), standing.picks.end(), answer.id) !=
                                     standing.picks.end();
    rows.push_back({QString::fromStdString(answer.id), QString::fromStdString(answer.name), price,
                    Money::pence(price) != 0, checked});
  }
  return rows;
}

// The rows start empty and fill at the first `changed`. This connection is made before one from
// outside can be, so later listeners find the rows already rebuilt.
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

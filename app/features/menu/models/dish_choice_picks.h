#pragma once

// What a dish's choices ask and give: the picks a card starts with, the picks that stand, the
// options they make, the "None" row and the hint of each choice. Pure: the dish choices dialog
// and the menu editor's preview share them.

#include "features/menu/models/ordered_map.h"
#include "features/menu/models/menu_choice.h"
#include "core/sales_domain/selected_option_model.h"

#include <QMetaType>
#include <QString>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace quorvel {

using ChoicePicksMap = std::map<std::string, std::set<std::string>>;

// What the dish choices dialog answers with.
struct DishChoicesResult {
  std::vector<SelectedOptionModel> options;
  std::string note;  // trimmed
};

// Every choice gets an entry: a pick-one choice its default answers, the others nothing.
ChoicePicksMap defaultAnswers(const std::vector<MenuChoice>& choices);

struct ChoicePicks {
  std::optional<QString> problem;  // "Choose 1." / "Choose at least 1." for an unanswered must-ask
  std::vector<std::string> picks;  // in the choice's answer order, at most maxPicks of them
  bool operator==(const ChoicePicks&) const = default;
};
ChoicePicks choicePicks(const MenuChoice& choice, const std::set<std::string>& picked);

// The options of the picks: choice by choice, then answer by answer, at the dish's own prices.
std::vector<SelectedOptionModel> pickedAnswers(const std::vector<MenuChoice>& choices, const ChoicePicksMap& picks,
                                               const ChoicePrices& ownPrices);

// A pick-one choice that may stay unanswered and has no answer called "None" of its own.
bool showsNoAnswerRow(const MenuChoice& choice);

// "Choose 1", "Choose any" or "Choose up to <n>", then " (optional)" unless it must be asked.
QString choiceHint(const MenuChoice& choice);

// Each rebuild of the dialog: defaults seeded for choices seen for the first time (a cleared
// default is never put back), then every known choice's picks cut to what stands.
void seedAndNormalisePicks(ChoicePicksMap& picks, const std::vector<MenuChoice>& knownChoices);

// A card's tap: the new set of picks. One answer for a pick-one choice (none for the empty id);
// a box toggled for the others, a box over the limit left unchecked.
std::set<std::string> toggledPicks(const MenuChoice& choice, const std::set<std::string>& picked,
                                   const std::string& answerId, bool checked);

}  // namespace quorvel

Q_DECLARE_METATYPE(quorvel::DishChoicesResult)
Q_DECLARE_METATYPE(quorvel::MenuChoice)
Q_DECLARE_METATYPE(quorvel::ChoicePrices)

/*
 * Works out which answers of a dish's choices are picked and what they add to the order. The picks
 * live in a map from choice id to answer ids that the caller owns: seedAndNormalisePicks fills and
 * cuts it, toggledPicks computes the next set after a tap, and pickedAnswers turns it into priced
 * options. choicePicks is the shared rule for which picks stand, so the map and the options are
 * cut in the same way.
 */
#include "features/menu/models/dish_choice_picks.h"

#include "features/menu/models/dish_choices.h"
#include "features/menu/models/menu_name_key.h"

namespace quorvel {

ChoicePicksMap defaultAnswers(const std::vector<MenuChoice>& choices) {
  ChoicePicksMap defaults;
  for (const MenuChoice& choice : choices) {
    // The entry is made before the kind is tested, so a choice without defaults still gets an
    // empty one. Default marks on choices that aren't pick-one are ignored.
    std::set<std::string>& entry = defaults[choice.id];
    if (choice.pick != ChoicePick::one) continue;
    for (const ChoiceAnswer& answer : choice.answers)
      if (answer.isDefault) entry.insert(answer.id);
  }
  return defaults;
}

ChoicePicks choicePicks(const MenuChoice& choice, const std::set<std::string>& picked) {
  ChoicePicks result;
  const std::int64_t limit = maxPicks(choice);
  // Walking the answers rather than the picked set gives answer order and drops ids the choice no
  // longer has. With answers a, b, c, a limit of 2 and all three picked, a and b stand and c is
  // dropped.
  for (const ChoiceAnswer& answer : choice.answers) {
    if (std::int64_t(result.picks.size()) >= limit) break;
    if (picked.count(answer.id)) result.picks.push_back(answer.id);
  }
  if (choice.mustAsk && result.picks.empty())
    result.problem = choice.pick == ChoicePick::one ? QStringLiteral("Choose 1.") : QStringLiteral("Choose at least 1.");
  return result;
}

std::vector<SelectedOptionModel> pickedAnswers(const std::vector<MenuChoice>& choices, const ChoicePicksMap& picks,
                                               const ChoicePrices& ownPrices) {
  static const std::set<std::string> none;
  std::vector<SelectedOptionModel> options;
  for (const MenuChoice& choice : choices) {
    const auto entry = picks.find(choice.id);
    // The picks are cut again here, so options keep to the limit even when the map was not
    // normalised. An unanswered must-ask choice simply adds no options; its problem is not passed
    // on, so callers have to ask choicePicks for it.
    const ChoicePicks standing = choicePicks(choice, entry == picks.end() ? none : entry->second);
    for (const ChoiceAnswer& answer : choice.answers) {
      if (std::find(standing.picks.begin(), standing.picks.end(), answer.id) == standing.picks.end()) continue;
      options.push_back(SelectedOptionModel{.groupId = choice.id,
                                            .groupName = choice.name,
                                            .optionId = answer.id,
                                            .optionName = answer.name,
                                            .priceDelta = answerPrice(ownPrices, choice.id, answer)});
    }
  }
  return options;
}

bool showsNoAnswerRow(const MenuChoice& choice) {
  if (choice.pick != ChoicePick::one || choice.mustAsk) return false;
  // Names are compared by their menuNameKey, the same key that matches answers when prices are
  // relinked.
  const std::string noneKey = menuNameKey("None");
  for (const ChoiceAnswer& answer : choice.answers)
    if (menuNameKey(answer.name) == noneKey) return false;
  return true;
}

QString choiceHint(const MenuChoice& choice) {
  QString hint;
  switch (choice.pick) {
    case ChoicePick::upTo: hint = QStringLiteral("Choose up to %1").arg(choice.upTo.value_or(0)); break;
    case ChoicePick::any: hint = QStringLiteral("Choose any"); break;
    case ChoicePick::one: hint = QStringLiteral("Choose 1"); break;
  }
  if (!choice.mustAsk) hint += QStringLiteral(" (optional)");
  return hint;
}

void seedAndNormalisePicks(ChoicePicksMap& picks, const std::vector<MenuChoice>& knownChoices) {
  // try_emplace leaves an existing entry alone, even an empty one. That is how a default the user
  // cleared stays cleared on the next call.
  for (auto& [choiceId, defaults] : defaultAnswers(knownChoices)) picks.try_emplace(choiceId, std::move(defaults));
  for (const MenuChoice& choice : knownChoices) {
    std::set<std::string>& entry = picks[choice.id];
    const ChoicePicks standing = choicePicks(choice, entry);
    // A pick-one choice with two default answers is seeded with both and cut here to the first in
    // answer order. Entries of choices outside knownChoices are left as they are.
    entry = std::set<std::string>(standing.picks.begin(), standing.picks.end());
  }
}

std::set<std::string> toggledPicks(const MenuChoice& choice, const std::set<std::string>& picked,
                                   const std::string& answerId, bool checked) {
  // A pick-one choice ignores both the old picks and `checked`: the tapped answer replaces
  // whatever was there, and only the empty id clears it.
  if (choice.pick == ChoicePick::one) {
    if (answerId.empty()) return {};
    return {answerId};
  }
  std::set<std::string> next = picked;
  // Unchecking is handled before the limit, so a full choice can still be reduced.
  if (!checked) {
    next.erase(answerId);
    return next;
  }
  // The size counts ids the choice no longer has too, so the picks should have been normalised
  // first. With a limit of 2 and a, b picked, checking c returns a, b unchanged.
  if (std::int64_t(picked.size()) >= maxPicks(choice)) return picked;
  next.insert(answerId);
  return next;
}

}  // namespace quorvel

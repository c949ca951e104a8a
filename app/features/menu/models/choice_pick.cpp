/*
 * Turns a kind of pick into its stored name and back, with choicePickNamed comparing against
 * choicePickName so that both directions agree.
 */
#include "features/menu/models/choice_pick.h"

namespace quorvel {

std::string_view choicePickName(ChoicePick pick) {
  switch (pick) {
    case ChoicePick::one:
      return "one";
    case ChoicePick::any:
      return "any";
    case ChoicePick::upTo:
      break;
  }
  return "upTo";
}

std::string choicePickText(ChoicePick pick) { return "ChoicePick." + std::string(choicePickName(pick)); }

std::optional<ChoicePick> choicePickNamed(std::string_view name) {
  // A kind left out of this list would get a name but never be read back from it.
  for (ChoicePick pick : {ChoicePick::one, ChoicePick::any, ChoicePick::upTo})
    if (choicePickName(pick) == name) return pick;
  return std::nullopt;
}

}  // namespace quorvel

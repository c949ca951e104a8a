/*
 * Copies, stores, reads and hashes a choice together with its answers. The pick decides the stored
 * shape: "upTo" belongs to the upTo kind alone, so toMap leaves it out for the others and fromMap
 * refuses it there. Each answer is stored and read by ChoiceAnswer's own toMap and fromMap.
 */
#include "features/menu/models/menu_choice.h"

#include "core/data/firestore/tolerant_parse.h"
#include "core/errors/error_types.h"
#include "features/menu/models/hash_combine.h"
#include "features/menu/models/menu_stored_fields.h"

#include <limits>

namespace quorvel {

MenuChoice MenuChoice::withName(std::string value) const {
  MenuChoice copy = *this;
  copy.name = std::move(value);
  return copy;
}

MenuChoice MenuChoice::withUpTo(std::optional<std::int64_t> value) const {
  MenuChoice copy = *this;
  copy.upTo = value;
  return copy;
}

MenuChoice MenuChoice::withAnswers(std::vector<ChoiceAnswer> value) const {
  MenuChoice copy = *this;
  copy.answers = std::move(value);
  return copy;
}

cloud::ValueMap MenuChoice::toMap() const {
  cloud::ValueMap map{{"id", id}, {"name", name}, {"pick", std::string(choicePickName(pick))}};
  // A limit still held by a choice of another kind is not written, because fromMap would refuse
  // the whole choice over it.
  if (pick == ChoicePick::upTo && upTo) map.set("upTo", *upTo);
  map.set("mustAsk", mustAsk);
  cloud::ValueArray stored;
  stored.reserve(answers.size());
  for (const auto& answer : answers) stored.emplace_back(answer.toMap());
  map.set("answers", std::move(stored));
  return map;
}

MenuChoice MenuChoice::fromMap(const cloud::ValueMap& map) {
  MenuChoice choice;
  // The pick is read first because it decides whether "upTo" is required or forbidden. An absent
  // pick, one that isn't text and an unknown name all end in the same exception.
  const cloud::Value* storedPick = map.find("pick");
  const std::string* pickName = storedPick ? storedPick->textOrNull() : nullptr;
  const auto pick = pickName ? choicePickNamed(*pickName) : std::nullopt;
  if (!pick) throw MissingFieldException("pick");
  choice.pick = *pick;
  const cloud::ValueArray& answers = menu_fields::requiredList(map, "answers");
  if (choice.pick == ChoicePick::upTo) {
    // The whole 64-bit range is let through, so zero and negative limits read as stored; this step
    // doesn't judge whether a limit makes sense.
    choice.upTo = menu_fields::requiredWhole(map, "upTo", std::numeric_limits<std::int64_t>::min(),
                                             std::numeric_limits<std::int64_t>::max());
  } else if (map.contains("upTo")) {
    throw MissingFieldException("upTo", "set on a \"" + std::string(choicePickName(choice.pick)) + "\" choice");
  }
  choice.id = cloud::requiredString(map, "id");
  choice.name = cloud::requiredString(map, "name");
  choice.mustAsk = cloud::requiredBool(map, "mustAsk");
  choice.answers.reserve(answers.size());
  for (const auto& stored : answers) {
    const cloud::ValueMap* answer = stored.mapOrNull();
    // One entry that isn't a map fails the whole choice; answers are never skipped, so a choice
    // can't come back with fewer than were stored.
    if (!answer) throw MissingFieldException("answers", "an answer is not a map");
    choice.answers.push_back(ChoiceAnswer::fromMap(*answer));
  }
  return choice;
}

std::size_t hashOf(const MenuChoice& choice) {
  std::size_t seed = 0;
  hashCombine(seed, choice.id);
  hashCombine(seed, choice.name);
  hashCombine(seed, static_cast<int>(choice.pick));
  // No limit is mixed in as -1, and the next line adds whether there is one, to tell that apart
  // from a real limit of -1.
  hashCombine(seed, choice.upTo.value_or(-1));
  hashCombine(seed, choice.upTo.has_value());
  hashCombine(seed, choice.mustAsk);
  for (const auto& answer : choice.answers) hashCombine(seed, answer);
  return seed;
}

}  // namespace quorvel

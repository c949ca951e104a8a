/*
 * Keeps the answers of the choices read in one transaction run, for checking and linking dishes to
 * them. link() checks through require() and then writes timestamps, while answersOf() only looks
 * at the entries. An unreadable choice can therefore be linked, but its answers stay unknown.
 */
#include "features/menu/data/linked_choices.h"

#include "core/data/firestore/set_up_write.h"
#include "core/data/firestore/tolerant_parse.h"
#include "core/errors/exceptions.h"
#include "features/menu/data/linked_reads.h"
#include "features/menu/models/menu_choice.h"

namespace quorvel {

QCoro::Task<LinkedChoices> LinkedChoices::read(SetUpWrite& write, cloud::CollectionReference collection,
                                               std::vector<std::string> ids) {
  auto reading = menu_reads::readAll(write, collection, menu_reads::withoutRepeats(ids));
  const auto stored = co_await reading;
  Entries entries;
  for (const auto& [id, document] : stored) {
    // Leaving out a missing document is what makes require() refuse its id later.
    if (!document.exists) continue;
    auto parsed = cloud::parseEach(
        {cloud::DocumentEntry{document.data.value_or(cloud::ValueMap{}), id}},
        [](const std::string&, const cloud::ValueMap& data) { return MenuChoice::fromMap(data).answers; },
        "menu choices");
    entries[id] = parsed.empty() ? std::nullopt : std::optional<std::vector<ChoiceAnswer>>(std::move(parsed.front()));
  }
  co_return LinkedChoices(std::move(collection), std::move(entries));
}

LinkedChoices LinkedChoices::planned(const std::vector<MenuChoice>& choices) {
  Entries entries;
  // A repeated id keeps the later choice's answers.
  for (const auto& choice : choices) entries[choice.id] = choice.answers.vector();
  return LinkedChoices(std::nullopt, std::move(entries));
}

void LinkedChoices::require(const std::vector<std::string>& ids) const {
  for (const auto& id : ids)
    if (!entries_.contains(id)) throw FriendlyMessageException("That choice no longer exists. Try again.");
}

void LinkedChoices::link(SetUpWrite& write, const std::vector<std::string>& ids) {
  // All ids are checked before the first write, so one missing choice leaves none of them stamped
  // by this call.
  require(ids);
  if (!collection_) return;
  // For the ids a, b, a the third insert reports false, so a and b are each stamped once; later
  // calls on this object skip them too.
  for (const auto& id : ids)
    if (linked_.insert(id).second)
      write.change(collection_->doc(id), cloud::ValueMap{{"linkedAt", cloud::FieldValue::serverTimestamp()}});
}

std::optional<std::set<std::string>> LinkedChoices::answersOf(const std::string& choiceId) const {
  auto it = entries_.find(choiceId);
  // None means the answers are unknown, whereas a readable choice without answers gives an empty
  // set; callers must keep the two apart.
  if (it == entries_.end() || !it->second) return std::nullopt;
  std::set<std::string> ids;
  for (const auto& answer : *it->second) ids.insert(answer.id);
  return ids;
}

}  // namespace quorvel

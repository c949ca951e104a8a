#pragma once

#include "core/data/firestore/collection_reference.h"
#include "features/menu/models/choice_answer.h"
#include "features/menu/models/menu_choice.h"

#include <QCoroTask>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quorvel {

class SetUpWrite;

// The choices one run of a menu transaction body links to: each read choice's answers, none for
// one that exists but can't be read, no entry for one that doesn't exist. Made without a
// collection and with no entries it links nothing: every link is refused.
class LinkedChoices {
 public:
  using Entries = std::map<std::string, std::optional<std::vector<ChoiceAnswer>>>;

  LinkedChoices(std::optional<cloud::CollectionReference> collection, Entries entries)
      : collection_(std::move(collection)), entries_(std::move(entries)) {}

  // Reads the choices through the transaction, every read requested before any is awaited.
  // Repeats are read once; blank ids are not dropped.
  static QCoro::Task<LinkedChoices> read(SetUpWrite& write, cloud::CollectionReference collection,
                                         std::vector<std::string> ids);

  // A plan: each choice's id maps to its answers; linking writes nothing.
  static LinkedChoices planned(const std::vector<MenuChoice>& choices);

  // "That choice no longer exists. Try again." unless every id has an entry (an unreadable
  // choice exists).
  void require(const std::vector<std::string>& ids) const;
  // require; then, unless a plan, stamps "linkedAt" on each choice not yet linked in this run.
  void link(SetUpWrite& write, const std::vector<std::string>& ids);
  // The choice's answer ids; none when it is absent or can't be read.
  std::optional<std::set<std::string>> answersOf(const std::string& choiceId) const;

  const std::optional<cloud::CollectionReference>& collection() const { return collection_; }
  const Entries& entries() const { return entries_; }
  // The ids already linked in this run (stamped by the guarded writes); empty when made.
  const std::set<std::string>& linked() const { return linked_; }

 private:
  std::optional<cloud::CollectionReference> collection_;
  Entries entries_;
  std::set<std::string> linked_;
};

}  // namespace quorvel

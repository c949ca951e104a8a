/*
 * Keeps the categories read in one transaction run, so that later steps can check them and file
 * dishes without reading again. read() or planned() fills the entries, the lookups build on
 * require(), and file() adds a timestamp write. An absent entry and an empty one are distinct
 * states, and each leads to its own message.
 */
#include "features/menu/data/linked_categories.h"

#include "core/data/firestore/set_up_write.h"
#include "core/data/firestore/tolerant_parse.h"
#include "core/errors/exceptions.h"
#include "features/menu/data/linked_reads.h"
#include "features/menu/models/menu_name_key.h"
#include "features/menu/models/menu_rules.h"

namespace quorvel {

QCoro::Task<LinkedCategories> LinkedCategories::read(SetUpWrite& write, cloud::CollectionReference collection,
                                                     std::vector<std::string> ids) {
  // Blank ids go before the read, so they have no entry; require() answers them with its own
  // check.
  std::erase_if(ids, [](const std::string& id) { return isBlankName(id); });
  auto reading = menu_reads::readAll(write, collection, menu_reads::withoutRepeats(ids));
  const auto stored = co_await reading;
  Entries entries;
  for (const auto& [id, document] : stored) {
    if (!document.exists) continue;
    // Parsed one document at a time, so an empty result can be tied to its id and kept as "exists
    // but unreadable".
    auto parsed = cloud::parseEach(
        {cloud::DocumentEntry{document.data.value_or(cloud::ValueMap{}), id}},
        [](const std::string&, const cloud::ValueMap& data) { return MenuCategoryModel::fromMap(data); },
        "menu categories");
    entries[id] = parsed.empty() ? std::nullopt : std::optional<MenuCategoryModel>(std::move(parsed.front()));
  }
  co_return LinkedCategories(std::move(collection), std::move(entries));
}

LinkedCategories LinkedCategories::planned(const std::vector<MenuCategoryModel>& categories) {
  Entries entries;
  for (const auto& category : categories) entries[category.id] = category;  // a repeat keeps the later
  return LinkedCategories(std::nullopt, std::move(entries));
}

LinkedCategories LinkedCategories::both(const LinkedCategories& first, const LinkedCategories& second) {
  Entries entries = second.entries_;
  // Assignment overwrites: for an id in both, the first's entry wins, even when it holds none. The
  // merged object starts with no ids filed.
  for (const auto& [id, entry] : first.entries_) entries[id] = entry;
  return LinkedCategories(first.collection_ ? first.collection_ : second.collection_, std::move(entries));
}

const std::optional<MenuCategoryModel>& LinkedCategories::require(const std::string& id) const {
  requireCategoryId(id);
  auto it = entries_.find(id);
  if (it == entries_.end()) throw FriendlyMessageException("That category no longer exists. Try again.");
  return it->second;
}

const MenuCategoryModel& LinkedCategories::readable(const std::string& id) const {
  const auto& entry = require(id);
  if (!entry) throw FriendlyMessageException(categoryUnreadableMessage(id));
  return *entry;
}

std::optional<MenuCategoryModel> LinkedCategories::readableIfThere(const std::string& id) const {
  // Only absence gives none here; an entry that exists but can't be read still throws in
  // readable().
  if (!entries_.contains(id)) return std::nullopt;
  return readable(id);
}

MenuCategoryModel LinkedCategories::file(SetUpWrite& write, const std::string& id) {
  // Comes before the write, so a missing or unreadable category throws with nothing stamped.
  MenuCategoryModel category = readable(id);
  // The collection is tested first, so a plan records no id as filed. insert reports true just the
  // first time, so two dishes under one category cause one write.
  if (collection_ && filed_.insert(id).second)
    write.change(collection_->doc(id), cloud::ValueMap{{"filedAt", cloud::FieldValue::serverTimestamp()}});
  return category;
}

}  // namespace quorvel

#pragma once

#include "core/data/firestore/collection_reference.h"
#include "features/menu/models/menu_category_model.h"

#include <QCoroTask>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quorvel {

class SetUpWrite;

// The categories one run of a menu transaction body has read, so that it can file dishes under
// them and check them. No entry: the document doesn't exist (or wasn't asked for); an entry
// holding none: it exists but can't be read.
class LinkedCategories {
 public:
  using Entries = std::map<std::string, std::optional<MenuCategoryModel>>;

  LinkedCategories(std::optional<cloud::CollectionReference> collection, Entries entries)
      : collection_(std::move(collection)), entries_(std::move(entries)) {}

  // Reads the categories through the transaction, every read requested before any is awaited.
  // Blank ids are dropped (the kept ones aren't trimmed), repeats read once.
  static QCoro::Task<LinkedCategories> read(SetUpWrite& write, cloud::CollectionReference collection,
                                            std::vector<std::string> ids);
  // Categories planned in memory: no collection, so filing under them writes nothing.
  static LinkedCategories planned(const std::vector<MenuCategoryModel>& categories);
  // The second's entries overlaid with the first's; the first's collection when it has one.
  static LinkedCategories both(const LinkedCategories& first, const LinkedCategories& second);

  // "Choose a category." for a blank id; "That category no longer exists. Try again." without an
  // entry; else the entry, which may hold none.
  const std::optional<MenuCategoryModel>& require(const std::string& id) const;
  // require, and the unreadable-category message for an entry holding none.
  const MenuCategoryModel& readable(const std::string& id) const;
  // readable when there is an entry; none without one.
  std::optional<MenuCategoryModel> readableIfThere(const std::string& id) const;
  // readable; then, unless a plan, stamps "filedAt" on the category once in this run.
  MenuCategoryModel file(SetUpWrite& write, const std::string& id);

  const std::optional<cloud::CollectionReference>& collection() const { return collection_; }
  const Entries& entries() const { return entries_; }
  // The ids already filed in this run (stamped by the guarded writes).
  const std::set<std::string>& filed() const { return filed_; }

 private:
  std::optional<cloud::CollectionReference> collection_;
  Entries entries_;
  std::set<std::string> filed_;
};

}  // namespace quorvel

/*
 * Turns the menu collections into model lists, for live listening and for transaction bodies. A
 * watch call goes through liveRead, which wraps the collection's listen in the resilient stream
 * and converts each snapshot with the records kept from the one before. The transaction reads take
 * a SetUpWrite instead: whole collections are queried and parsed, while the dishes of a category
 * are queried and then read again one by one through the transaction. The private methods and the
 * menu_reads functions forward to the same coroutines, so a change there reaches both. The live
 * conversions and the whole-collection reads leave out malformed documents instead of failing.
 */
#include "features/menu/data/menu_firestore_repository.h"
#include "features/menu/data/menu_server_reads.h"
#include "features/menu/data/reused_records.h"

#include "core/data/firestore/cloud_client.h"
#include "core/data/firestore/firestore_business_paths.h"
#include "core/data/firestore/resilient_stream.h"
#include "core/data/firestore/snapshot_streams.h"
#include "core/data/firestore/tolerant_parse.h"
#include "features/menu/models/category_order.h"
#include "features/menu/models/utf16_order.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvel {
namespace {

constexpr const char* kItemsLabel = "menu items";
constexpr const char* kCategoriesLabel = "menu categories";
constexpr const char* kChoicesLabel = "menu choices";

// The snapshot's records by name as UTF-16 code units (capitals before small letters; nothing
// trimmed or folded); equal names keep the snapshot's order. A malformed document is skipped and
// reported, in the snapshot's order. Only documents new or changed since the collection's last
// snapshot are parsed (see ReusedRecords); the rest take the records kept from it.
template <class T, class Parse>
std::vector<T> parsedByName(ReusedRecords<T>& reused, const cloud::QuerySnapshot& snapshot, Parse parse,
                            std::string_view what) {
  // Sorting moves a name key and a pointer, not a whole record, and the key is built once for each
  // record instead of at every comparison.
  struct Keyed {
    Utf16SortKey name;
    const T* record;
  };
  std::vector<Keyed> keys;
  keys.reserve(snapshot.size());
  // A null entry has no record to show and is left out, so the list can end up shorter than
  // snapshot.size(), which is used just to reserve.
  for (const T* record : reused.read(snapshot, parse, what))
    if (record) keys.push_back(Keyed{Utf16SortKey(record->name), record});
  // The sort must be stable to keep equal names in snapshot order: "Tea" (a), "Cola", "Tea" (b)
  // gives "Cola", "Tea" (a), "Tea" (b).
  std::stable_sort(keys.begin(), keys.end(), [](const Keyed& a, const Keyed& b) { return a.name < b.name; });
  std::vector<T> list;
  list.reserve(keys.size());
  // Copied, not moved: `reused` keeps these records for the next snapshot, and a moved-from one
  // would come back emptied.
  for (const Keyed& key : keys) list.push_back(*key.record);
  return list;
}

// The parse callers hand over the document id with the data; these three readers ignore it, so a
// record is built from the data map alone.
MenuItemModel readDish(const std::string&, const cloud::ValueMap& data) { return MenuItemModel::fromMap(data); }
MenuCategoryModel readCategory(const std::string&, const cloud::ValueMap& data) {
  return MenuCategoryModel::fromMap(data);
}
MenuChoice readChoice(const std::string&, const cloud::ValueMap& data) { return MenuChoice::fromMap(data); }

// Takes the rows by value so that each data map and id can be moved out. A row is a pair of data
// first and id second, the order DocumentEntry is filled in here.
std::vector<cloud::DocumentEntry> entriesOf(QueriedDocuments rows) {
  std::vector<cloud::DocumentEntry> entries;
  entries.reserve(rows.size());
  for (auto& [data, id] : rows) entries.push_back(cloud::DocumentEntry{std::move(data), std::move(id)});
  return entries;
}

// A live read keeps the records of its collection's last snapshot, so that each snapshot parses
// only the documents new or changed since the one before. Each subscription keeps its own.
template <class Snapshot, class T>
Stream<Snapshot> liveRead(const std::string& businessId, cloud::CollectionReference collection, const char* label,
                          Snapshot (*convert)(const cloud::QuerySnapshot&, ReusedRecords<T>&)) {
  // Without a business id the constructor leaves the collection references unset, so nothing may
  // listen on them: the stream gives one empty snapshot, not marked as from the cache.
  if (businessId.empty()) return Stream<Snapshot>::value(Snapshot{});
  return resilientStream<Snapshot>(
      [collection, convert] {
        // Made inside the factory, so each new listen, also one after an error, starts with
        // nothing kept and parses its first snapshot in full. The map callback shares ownership,
        // which keeps the records alive as long as the stream uses them.
        auto kept = std::make_shared<ReusedRecords<T>>();
        return snapshotsOf(collection, cloud::MetadataChanges::exclude)
            .map([convert, kept](const cloud::QuerySnapshot& snapshot) { return convert(snapshot, *kept); });
      },
      label, ResilientStreamOptions{.forwardErrors = false, .refusalReport = RefusalReport::byRecord});
}

// The list is returned in the order parseEach gives it; no name or owner order is applied here,
// unlike in the live lists. `write` is held by reference across the await, so it has to outlive
// the task.
QCoro::Task<std::vector<MenuCategoryModel>> readServerCategories(SetUpWrite& write,
                                                                 cloud::CollectionReference collection) {
  auto query = write.queryAll(collection);
  auto rows = co_await query;
  co_return cloud::parseEach(entriesOf(std::move(rows)), &readCategory, kCategoriesLabel);
}

QCoro::Task<std::vector<MenuChoice>> readServerChoices(SetUpWrite& write, cloud::CollectionReference collection) {
  auto query = write.queryAll(collection);
  auto rows = co_await query;
  co_return cloud::parseEach(entriesOf(std::move(rows)), &readChoice, kChoicesLabel);
}

// Works in two steps: the query finds the candidates, then a read of each through the transaction
// confirms it and puts it under conflict detection. The ids and references are taken by value
// because the coroutine goes on after the caller's arguments are gone.
QCoro::Task<FiledDishes> readFiledUnder(SetUpWrite& write, cloud::CollectionReference menuItems,
                                        std::string categoryId, std::optional<std::size_t> limit) {
  auto query = write.queryEqual(menuItems, "categoryId", cloud::Value(categoryId));
  const QueriedDocuments rows = co_await query;
  // With a limit of 400 and 650 matching rows, 400 are taken and `more` becomes true; with exactly
  // 400 rows all are taken and `more` stays false. Without a limit every row is taken.
  const std::size_t taken = limit ? std::min(*limit, rows.size()) : rows.size();
  std::vector<cloud::DocumentReference> documents;
  documents.reserve(taken);
  // documents, reads and rows share one index, which is how a finished read finds its dish id
  // again below.
  for (std::size_t i = 0; i < taken; ++i) documents.push_back(menuItems.doc(rows[i].second));
  // Every read is on its way before the first is awaited; from here the transaction conflicts
  // with any change to these dishes.
  std::vector<QCoro::Task<StoredDocument>> reads;
  reads.reserve(taken);
  for (const auto& document : documents) reads.push_back(write.read(document));
  FiledDishes filed;
  // Judged by the query's rows, before the recheck drops any. `more` can therefore be true while
  // fewer dishes than the limit are returned, and a caller can't tell from the count alone that it
  // has reached the end.
  filed.more = limit && rows.size() > *limit;
  for (std::size_t i = 0; i < taken; ++i) {
    auto& read = reads[i];
    // Awaited in index order, so the dishes keep the query's order whichever read finishes first.
    StoredDocument stored = co_await read;
    // Moved, deleted or emptied between the query and the read: no longer filed here.
    if (!stored.exists || !stored.data) continue;
    const cloud::Value* storedCategory = stored.data->find("categoryId");
    // A dish the query found under "c1" that was moved to "c2" before this read is dropped here,
    // as is one whose field is gone. It stays in the read set all the same.
    if (!storedCategory || !(*storedCategory == cloud::Value(categoryId))) continue;
    filed.dishes.push_back(FiledDish{rows[i].second, std::move(stored)});
  }
  co_return filed;
}

}  // namespace

MenuItemsSnapshot menuItemsSnapshotOf(const cloud::QuerySnapshot& snapshot, ReusedRecords<MenuItemModel>& kept) {
  return {parsedByName(kept, snapshot, &readDish, kItemsLabel), snapshot.metadata().fromCache};
}

// Does not go through parsedByName, since categories follow the owner's order and not their names.
// The records are copied out of `kept` first, so ordering the list leaves the kept ones untouched.
MenuCategoriesSnapshot menuCategoriesSnapshotOf(const cloud::QuerySnapshot& snapshot,
                                                ReusedRecords<MenuCategoryModel>& kept) {
  auto parse = &readCategory;
  std::vector<MenuCategoryModel> categories;
  categories.reserve(snapshot.size());
  for (const MenuCategoryModel* record : kept.read(snapshot, parse, kCategoriesLabel))
    if (record) categories.push_back(*record);
  return {inOwnerOrder(std::move(categories)), snapshot.metadata().fromCache};
}

MenuChoicesSnapshot menuChoicesSnapshotOf(const cloud::QuerySnapshot& snapshot, ReusedRecords<MenuChoice>& kept) {
  return {parsedByName(kept, snapshot, &readChoice, kChoicesLabel), snapshot.metadata().fromCache};
}

MenuItemsSnapshot menuItemsSnapshotOf(const cloud::QuerySnapshot& snapshot) {
  // Nothing is kept beforehand, so every document is parsed. Dropping the records on return does
  // no harm, because the snapshot holds copies.
  ReusedRecords<MenuItemModel> none;
  return menuItemsSnapshotOf(snapshot, none);
}

MenuCategoriesSnapshot menuCategoriesSnapshotOf(const cloud::QuerySnapshot& snapshot) {
  ReusedRecords<MenuCategoryModel> none;
  return menuCategoriesSnapshotOf(snapshot, none);
}

MenuChoicesSnapshot menuChoicesSnapshotOf(const cloud::QuerySnapshot& snapshot) {
  ReusedRecords<MenuChoice> none;
  return menuChoicesSnapshotOf(snapshot, none);
}

MenuFirestoreRepository::MenuFirestoreRepository(std::string businessId, std::shared_ptr<cloud::CloudClient> client,
                                                 std::shared_ptr<OnlineWriter> writer, ServerDoc serverDoc)
    : businessId_(std::move(businessId)),
      client_(std::move(client)),
      writer_(std::move(writer)),
      serverDoc_(std::move(serverDoc)) {
  // Tests the members, as the parameters have been moved from by now. When it returns early all
  // four references stay default-constructed, so whatever uses them has to check for the empty
  // business id first.
  if (businessId_.empty() || !client_) return;
  const cloud::FirestoreBusinessPaths paths(client_);
  categoriesRef_ = paths.categories(businessId_);
  menuItemsRef_ = paths.menuItems(businessId_);
  choicesRef_ = paths.choices(businessId_);
  namesRef_ = paths.menuNames(businessId_);
}

Stream<MenuItemsSnapshot> MenuFirestoreRepository::watchMenuItems() const {
  // The function name has two overloads; liveRead's parameter type picks the one that takes kept
  // records, and the snapshot and record types are deduced from it. The two watches below work the
  // same way.
  return liveRead(businessId_, menuItemsRef_, kItemsLabel, &menuItemsSnapshotOf);
}

Stream<MenuCategoriesSnapshot> MenuFirestoreRepository::watchCategories() const {
  return liveRead(businessId_, categoriesRef_, kCategoriesLabel, &menuCategoriesSnapshotOf);
}

Stream<MenuChoicesSnapshot> MenuFirestoreRepository::watchChoices() const {
  return liveRead(businessId_, choicesRef_, kChoicesLabel, &menuChoicesSnapshotOf);
}

std::optional<MenuItemModel> MenuFirestoreRepository::dishFrom(const std::string& id, const StoredDocument& stored) {
  if (!stored.exists || !stored.data) return std::nullopt;
  // Parsed as a list of one, so that a malformed dish is skipped and reported just as in a whole
  // collection; an empty result then means it didn't read. The data is copied because `stored` is
  // the caller's.
  auto parsed = cloud::parseEach({cloud::DocumentEntry{*stored.data, id}}, &readDish, kItemsLabel);
  if (parsed.empty()) return std::nullopt;
  return std::move(parsed.front());
}

QCoro::Task<std::vector<MenuCategoryModel>> MenuFirestoreRepository::serverCategories(SetUpWrite& write) const {
  // Passes on the coroutine's task without being a coroutine itself. The collection reference is
  // copied into the task, so awaiting it doesn't need the repository, but it does need `write`.
  return readServerCategories(write, categoriesRef_);
}

QCoro::Task<std::vector<MenuChoice>> MenuFirestoreRepository::serverChoices(SetUpWrite& write) const {
  return readServerChoices(write, choicesRef_);
}

QCoro::Task<FiledDishes> MenuFirestoreRepository::filedUnder(SetUpWrite& write, std::string categoryId,
                                                             std::optional<std::size_t> limit) const {
  return readFiledUnder(write, menuItemsRef_, std::move(categoryId), limit);
}

namespace menu_reads {

// The same reads for transaction bodies that hold collection references and no repository, such as
// those of the menu import.
QCoro::Task<std::vector<MenuCategoryModel>> serverCategories(SetUpWrite& write, cloud::CollectionReference collection) {
  return readServerCategories(write, std::move(collection));
}

QCoro::Task<std::vector<MenuChoice>> serverChoices(SetUpWrite& write, cloud::CollectionReference collection) {
  return readServerChoices(write, std::move(collection));
}

QCoro::Task<FiledDishes> filedUnder(SetUpWrite& write, cloud::CollectionReference menuItems, std::string categoryId,
                                    std::optional<std::size_t> limit) {
  return readFiledUnder(write, std::move(menuItems), std::move(categoryId), limit);
}

}  // namespace menu_reads

}  // namespace quorvel

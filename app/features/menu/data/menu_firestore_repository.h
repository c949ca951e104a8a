#pragma once

// The menu in the cloud: the live reads of the restaurant's dishes, categories and choices that
// feed the menu notifiers, and the reads its transaction bodies make. Every write runs through
// the online writer.

#include "core/data/firestore/collection_reference.h"
#include "core/data/firestore/document_reference.h"
#include "core/data/firestore/set_up_write.h"
#include "core/providers/stream.h"
#include "features/menu/data/menu_snapshots.h"

#include <QCoroTask>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

namespace cloud {
class CloudClient;
class QuerySnapshot;
}  // namespace cloud
class OnlineWriter;
template <class T>
class ReusedRecords;

// A dish filed under a category, as read through the transaction.
struct FiledDish {
  std::string id;
  StoredDocument stored;
};

struct FiledDishes {
  std::vector<FiledDish> dishes;
  bool more = false;  // a limit was given and the query matched more dishes
};

// One query snapshot of a menu collection as a snapshot record: the documents that read, in the
// list's order (dishes and choices by name, categories in the owner's order); each document that
// doesn't read is left out and reported as "<label>: skipped malformed document <id>".
MenuItemsSnapshot menuItemsSnapshotOf(const cloud::QuerySnapshot& snapshot);
MenuCategoriesSnapshot menuCategoriesSnapshotOf(const cloud::QuerySnapshot& snapshot);
MenuChoicesSnapshot menuChoicesSnapshotOf(const cloud::QuerySnapshot& snapshot);
// The same, for one live collection read snapshot after snapshot: `kept` holds the records of the
// last snapshot read through it, and only new or changed documents are parsed.
MenuItemsSnapshot menuItemsSnapshotOf(const cloud::QuerySnapshot& snapshot, ReusedRecords<MenuItemModel>& kept);
MenuCategoriesSnapshot menuCategoriesSnapshotOf(const cloud::QuerySnapshot& snapshot,
                                                ReusedRecords<MenuCategoryModel>& kept);
MenuChoicesSnapshot menuChoicesSnapshotOf(const cloud::QuerySnapshot& snapshot, ReusedRecords<MenuChoice>& kept);

// How many listing categories and mentioning dishes the passes of a choice delete handled.
struct ChoiceDeleteCounts {
  std::int64_t categories = 0;
  std::int64_t dishes = 0;
  bool operator==(const ChoiceDeleteCounts&) const = default;
};

// How many dishes newly ask a choice, and how many no longer do, after a change of its usage.
struct ChoiceUsageCounts {
  std::int64_t added = 0;
  std::int64_t removed = 0;
  bool operator==(const ChoiceUsageCounts&) const = default;
};

// A reviewed import's new base price of an existing dish.
struct MenuPriceChange {
  double basePrice = 0;
  std::string id;
  bool operator==(const MenuPriceChange&) const = default;
};

class MenuFirestoreRepository {
 public:
  // A document's data read from the server, never from the device's cache; none when it doesn't
  // exist.
  using ServerDoc = std::function<QCoro::Task<std::optional<cloud::ValueMap>>(cloud::DocumentReference)>;

  // `businessId` "" (no restaurant selected) leaves the repository without documents: its live
  // reads give one empty list and end.
  MenuFirestoreRepository(std::string businessId, std::shared_ptr<cloud::CloudClient> client,
                          std::shared_ptr<OnlineWriter> writer, ServerDoc serverDoc);
  virtual ~MenuFirestoreRepository() = default;

  const std::string& businessId() const { return businessId_; }

  // Whole-collection listens (no metadata-only events) through the resilient stream: ordinary
  // errors are reported and listened again after the back-off, never delivered; a refusal is
  // delivered and ends the stream, and is left to the listener health to report.
  virtual Stream<MenuItemsSnapshot> watchMenuItems() const;
  virtual Stream<MenuCategoriesSnapshot> watchCategories() const;
  virtual Stream<MenuChoicesSnapshot> watchChoices() const;

  // ---- dish and category writes; each ends when its last transaction has committed (virtual
  // so that the notifiers' tests can stand in for the cloud).

  // Files the dish under its category (which must exist and read), links its own choices and
  // puts it. Settled by the server copy being the dish as written.
  virtual QCoro::Task<void> saveMenuItem(MenuItemModel dish) const;
  // Removes the dish; a dish already gone is no error.
  virtual QCoro::Task<void> deleteMenuItem(std::string id) const;
  // A new category of the (cleaned) name with the next colour and position; gives its id.
  virtual QCoro::Task<std::string> createCategory(std::string name, std::string id) const;
  // Links and unlinks choices, and sets the colour and the (cleaned) name when given; dishes
  // filed under it lose the own prices of choices they no longer ask. At most 500 writes.
  virtual QCoro::Task<void> saveCategory(std::string id, std::vector<std::string> link, std::optional<std::uint32_t> color,
                                 std::optional<std::string> name, std::vector<std::string> unlink) const;
  // Positions 0, 1, ... in the given order; missing and unreadable categories take no place.
  virtual QCoro::Task<void> reorderCategories(std::vector<std::string> ids) const;
  // Moves its dishes to the target in passes of 400, then removes the category.
  virtual QCoro::Task<void> deleteCategory(std::string id, std::optional<std::string> target) const;
  // Moves the dishes to the target, one transaction per 400 ids; gone or unreadable dishes are
  // skipped.
  virtual QCoro::Task<void> moveMenuItems(std::vector<std::string> ids, std::string target) const;

  // ---- choice writes

  // Puts the cleaned choice (a choice not new must still be there); dishes holding own prices
  // for answers it no longer has lose those prices. Settled by the server copy being the choice
  // as written.
  virtual QCoro::Task<void> saveChoice(MenuChoice choice, bool isNew) const;
  // Puts the choice on and takes it off categories and dishes in one save (at most 499 ids, and
  // at most 499 categories and concerned dishes); gives how many dishes newly ask it and how
  // many no longer do. Only what changes is written.
  virtual QCoro::Task<ChoiceUsageCounts> setChoiceUsage(std::string choiceId, std::vector<std::string> categoriesOn,
                                                        std::vector<std::string> dishesOn,
                                                        std::vector<std::string> categoriesOff,
                                                        std::vector<std::string> dishesOff) const;
  // Takes the choice off every category and dish, at most 400 of them a pass (the listing
  // categories first), then removes it in a pass that finds it used nowhere.
  virtual QCoro::Task<ChoiceDeleteCounts> deleteChoice(std::string id) const;

  // ---- whole-menu writes; neither is atomic as a whole: each piece commits by itself and a
  // failed piece leaves the pieces before it written.

  // Removes the dishes (400 a transaction, nothing read), then the categories, then the choices,
  // each piece refused while a stored dish (or, for choices, a category) still uses one of its
  // documents.
  virtual QCoro::Task<void> deleteEntireMenu(std::vector<std::string> dishIds, std::vector<std::string> choiceIds,
                                             std::vector<std::string> categoryIds) const;
  // Writes the new categories, then the new choices, then the new dishes and the price changes,
  // each held against the stored menu and the whole import. Every new dish needs a read price;
  // without one nothing is written.
  virtual QCoro::Task<void> importMenu(std::vector<MenuCategoryModel> categories, std::vector<MenuChoice> choices,
                                       std::vector<MenuItemModel> dishes,
                                       std::vector<MenuPriceChange> prices) const;

  // A dish parsed from a document read in a transaction: none when it doesn't exist, has no data
  // or doesn't read (reported as "menu items: skipped malformed document <id>").
  static std::optional<MenuItemModel> dishFrom(const std::string& id, const StoredDocument& stored);

 private:
  friend struct MenuFirestoreRepositoryPeer;  // the tests reach the transaction reads

  // Whole collections read from the server, outside the transaction's read set.
  QCoro::Task<std::vector<MenuCategoryModel>> serverCategories(SetUpWrite& write) const;
  QCoro::Task<std::vector<MenuChoice>> serverChoices(SetUpWrite& write) const;
  // The dishes whose stored "categoryId" is the id: queried from the server, then each read
  // through the transaction (all requested together) and kept only when still filed there.
  QCoro::Task<FiledDishes> filedUnder(SetUpWrite& write, std::string categoryId,
                                      std::optional<std::size_t> limit = std::nullopt) const;

  std::string businessId_;
  std::shared_ptr<cloud::CloudClient> client_;
  std::shared_ptr<OnlineWriter> writer_;
  ServerDoc serverDoc_;
  cloud::CollectionReference categoriesRef_;
  cloud::CollectionReference menuItemsRef_;
  cloud::CollectionReference choicesRef_;
  cloud::DocumentReference namesRef_;
};

}  // namespace quorvel

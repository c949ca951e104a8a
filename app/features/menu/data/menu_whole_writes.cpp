// The repository's whole-menu writes: Delete Menu and a reviewed import. Each runs as
// consecutive transactions of at most 400 documents (or 400 counted writes).

#include "core/data/firestore/online_writer.h"
#include "core/data/firestore/tolerant_parse.h"
#include "core/errors/exceptions.h"
#include "features/menu/data/linked_categories.h"
#include "features/menu/data/linked_choices.h"
#include "features/menu/data/linked_reads.h"
#include "features/menu/data/menu_chunks.h"
#include "features/menu/data/menu_firestore_repository.h"
#include "features/menu/data/menu_names.h"
#include "features/menu/data/menu_server_reads.h"
#include "features/menu/data/menu_write_steps.h"
#include "features/menu/data/stored_as_written.h"
#include "features/menu/models/dish_choices.h"
#include "features/menu/models/imported_price.h"

#include <set>

namespace quorvel {
namespace {

constexpr const char* kDishAddedMeanwhile = "A dish was added on another tablet meanwhile. Delete Menu again.";

// Whether a stored document uses any of the piece's ids.
using UsesAny = std::function<bool(const cloud::ValueMap&, const std::set<std::string>&)>;

// Works on the raw stored map, as the two checks below do, so a document that would be skipped as
// malformed when parsed still counts as a use. A missing or non-text "categoryId" counts as filed
// nowhere.
bool dishFiledUnderAny(const cloud::ValueMap& dish, const std::set<std::string>& ids) {
  const cloud::Value* category = dish.find("categoryId");
  const std::string* text = category ? category->textOrNull() : nullptr;
  return text && ids.contains(*text);
}

// Asks about one id after another and stops at the first that is mentioned; an empty set is never
// mentioned.
bool dishMentionsAny(const cloud::ValueMap& dish, const std::set<std::string>& ids) {
  for (const auto& id : ids)
    if (dishMentionsChoice(dish, id)) return true;
  return false;
}

bool categoryListsAny(const cloud::ValueMap& category, const std::set<std::string>& ids) {
  const cloud::Value* listed = category.find("choiceIds");
  const cloud::ValueArray* list = listed ? listed->arrayOrNull() : nullptr;
  if (!list) return false;
  // Elements that aren't text are passed over, so one odd entry doesn't hide the ids after it.
  for (const auto& element : *list)
    if (const std::string* id = element.textOrNull(); id && ids.contains(*id)) return true;
  return false;
}

// The removal rests on nothing read, so a change to one of these dishes on another tablet doesn't
// make it run again. Dishes missing from the ids stay stored, and the checks of the later stages
// then find them.
QCoro::Task<void> removeDishesBody(SetUpWrite& write, cloud::CollectionReference dishes, std::vector<std::string> ids) {
  for (const auto& id : ids) write.remove(dishes.doc(id));
  // The body awaits nothing, and without this statement the function would not be a coroutine and
  // would return no task.
  co_return;
}

// Removes one piece, or none of it. The order matters: first the reads of the piece's own
// documents, then the search for uses, and the removals last, since a Firestore transaction must
// make its reads before its writes.
QCoro::Task<void> deleteCheckedBody(SetUpWrite& write, cloud::CollectionReference collection,
                                    cloud::CollectionReference dishes, cloud::CollectionReference categories,
                                    std::vector<std::string> ids, UsesAny dishUses, std::optional<UsesAny> categoryUses) {
  // Into the read set: a change to any of them (a dish filed under one touches it) restarts us.
  for (const auto& id : ids) {
    // What is read isn't used; the read itself is the point. It has to come before the queries
    // below, which lie outside the read set: a dish filed after the query is noticed only because
    // it touches a document already read here.
    auto reading = write.read(collection.doc(id));
    co_await reading;
  }
  const std::set<std::string> piece(ids.begin(), ids.end());
  auto queryingDishes = write.queryAll(dishes);
  const QueriedDocuments dishRows = co_await queryingDishes;
  // One use refuses the whole piece. If the piece is "c1" and "c2" and a stored dish is filed
  // under "c2", the throw comes before any removal and both categories stay.
  for (const auto& row : dishRows)
    if (dishUses(row.first, piece)) throw FriendlyMessageException(kDishAddedMeanwhile);
  // Given for choices, which categories can list as well; for a delete of categories it is empty
  // and this second query is saved.
  if (categoryUses) {
    auto queryingCategories = write.queryAll(categories);
    const QueriedDocuments categoryRows = co_await queryingCategories;
    for (const auto& row : categoryRows)
      if ((*categoryUses)(row.first, piece)) throw FriendlyMessageException(kDishAddedMeanwhile);
  }
  for (const auto& id : ids) write.remove(collection.doc(id));
}

// The settling check of a checked delete: true once the server has none of the piece's documents.
// It stops at the first one still there, and is true for no ids at all.
QCoro::Task<bool> allGoneOnServer(MenuFirestoreRepository::ServerDoc serverDoc, cloud::CollectionReference collection,
                                  std::vector<std::string> ids) {
  for (const auto& id : ids) {
    auto reading = serverDoc(collection.doc(id));
    if (co_await reading) co_return false;
  }
  co_return true;
}

// Commits the pieces one after another. An exception from one leaves the loop, so later pieces
// aren't tried and the earlier ones stay removed.
QCoro::Task<void> deleteChecked(std::shared_ptr<OnlineWriter> writer, MenuFirestoreRepository::ServerDoc serverDoc,
                                std::vector<std::string> ids, cloud::CollectionReference collection,
                                cloud::CollectionReference dishes, cloud::CollectionReference categories,
                                UsesAny dishUses, std::optional<UsesAny> categoryUses) {
  for (auto& piece : chunkedForBatch(ids)) {
    // Both callbacks hold copies of all they use. The transaction body can run more than once, and
    // each run has to start a new coroutine from the same unchanged piece.
    auto saving = writer->saveSettling(
        [=](SetUpWrite& write) {
          return deleteCheckedBody(write, collection, dishes, categories, piece, dishUses, categoryUses);
        },
        [serverDoc, collection, piece] { return allGoneOnServer(serverDoc, collection, piece); });
    co_await saving;
  }
}

// The references as one value to copy into the runs below, so that these don't depend on the
// repository object staying alive.
struct WholeMenuRefs {
  cloud::CollectionReference categories, menuItems, choices;
  cloud::DocumentReference names;
};

// The order follows the checks. Dishes go first because a stored dish blocks the categories and
// choices it uses, and categories go before choices because a category that lists a choice blocks
// that choice.
QCoro::Task<void> deleteEntireMenuRun(std::shared_ptr<OnlineWriter> writer, MenuFirestoreRepository::ServerDoc serverDoc,
                                      WholeMenuRefs refs, std::vector<std::string> dishIds,
                                      std::vector<std::string> choiceIds, std::vector<std::string> categoryIds) {
  // 900 dishes go as transactions of 400, 400 and 100, each committed before the next begins.
  for (auto& piece : chunkedForBatch(dishIds)) {
    auto saving = writer->saveVoid(
        [dishes = refs.menuItems, piece](SetUpWrite& write) { return removeDishesBody(write, dishes, piece); });
    co_await saving;
  }
  // Dishes are the one kind of document checked for using a category. With no category check
  // passed, the second refs.categories argument goes unread.
  auto deletingCategories = deleteChecked(writer, serverDoc, std::move(categoryIds), refs.categories, refs.menuItems,
                                          refs.categories, &dishFiledUnderAny, std::nullopt);
  co_await deletingCategories;
  // A choice can be used from two sides, so both checks are passed: dishes that mention it and
  // categories that list it.
  auto deletingChoices = deleteChecked(writer, serverDoc, std::move(choiceIds), refs.choices, refs.menuItems,
                                       refs.categories, &dishMentionsAny, UsesAny(&categoryListsAny));
  co_await deletingChoices;
}

// ---- import

// One dish write or price change of the import's last stage.
struct ImportPlan {
  // The category to read before `run`; none for a price change, which needs no linked documents.
  std::optional<std::string> categoryId;
  // The dish's own choices. They decide which choices are read and also how much of a transaction
  // the plan takes up.
  std::vector<std::string> links;
  // Called after all the reads of its piece, with the categories and choices read for the whole
  // piece, not for this plan alone.
  std::function<void(SetUpWrite&, LinkedCategories&, LinkedChoices&)> run;
};

// The records an imported one is held against: the stored ones and the rest of the import. Stored
// "a" with imported "x" and "y", without "x", gives "a" and "y". The id filter applies to the
// imported records; stored ones all stay.
template <class T>
std::vector<T> importOthers(std::vector<T> stored, const std::vector<T>& imported, const std::string& without) {
  for (const auto& item : imported)
    if (item.id != without) stored.push_back(item);
  return stored;
}

// `all` is the whole import and not just this piece, so a category is also held against names in
// later pieces that aren't stored yet.
QCoro::Task<void> importCategoriesBody(SetUpWrite& write, WholeMenuRefs refs, std::vector<MenuCategoryModel> piece,
                                       std::shared_ptr<const std::vector<MenuCategoryModel>> all) {
  // Both reads are started before either is awaited. The guard is what makes a naming save on
  // another tablet conflict with this one, as the category list itself is read outside the read
  // set.
  auto readingNames = MenuNames::read(write, refs.names);
  auto readingStored = menu_reads::serverCategories(write, refs.categories);
  MenuNames names = co_await readingNames;
  const std::vector<MenuCategoryModel> stored = co_await readingStored;
  // The imported choices are written in the stage after this one, so the categories are written
  // with no linked choices at hand.
  LinkedChoices linksNothing(std::nullopt, {});
  for (const auto& category : piece)
    writeCategory(write, refs.categories.doc(category.id), category, linksNothing, names, std::nullopt,
                  importOthers(stored, *all, category.id));
}

// Follows the category body, except that the names to compare with are prepared once for the whole
// piece instead of once per record.
QCoro::Task<void> importChoicesBody(SetUpWrite& write, WholeMenuRefs refs, std::vector<MenuChoice> piece,
                                    std::shared_ptr<const std::vector<MenuChoice>> all) {
  auto readingNames = MenuNames::read(write, refs.names);
  auto readingStored = menu_reads::serverChoices(write, refs.choices);
  MenuNames names = co_await readingNames;
  const std::vector<MenuChoice> stored = co_await readingStored;
  // Every imported choice is among the others: each passes over its own entry by its id.
  const ChoiceNameKeys others(importOthers(stored, *all, std::string()));
  for (const auto& choice : piece) writeChoice(write, refs.choices.doc(choice.id), choice, names, others, std::nullopt);
}

// Reads in two rounds, because which choices are needed is known only after the categories have
// been read. All plans of the piece then write from those shared reads.
QCoro::Task<void> importPlansBody(SetUpWrite& write, WholeMenuRefs refs, std::vector<ImportPlan> piece) {
  std::vector<std::string> categoryIds;
  for (const auto& plan : piece)
    if (plan.categoryId) categoryIds.push_back(*plan.categoryId);
  // Many dishes can share a category: three plans filed under "c1" ask for it once.
  auto readingCategories = LinkedCategories::read(write, refs.categories, menu_reads::withoutRepeats(categoryIds));
  LinkedCategories categories = co_await readingCategories;
  std::vector<std::string> choiceIds;
  for (const auto& plan : piece) choiceIds.insert(choiceIds.end(), plan.links.begin(), plan.links.end());
  // The choices a category lists are read along with the dishes' own. A category entry without a
  // record adds none.
  for (const auto& [id, category] : categories.entries())
    if (category) choiceIds.insert(choiceIds.end(), category->choiceIds.begin(), category->choiceIds.end());
  auto readingChoices = LinkedChoices::read(write, refs.choices, menu_reads::withoutRepeats(choiceIds));
  LinkedChoices choices = co_await readingChoices;
  for (const auto& plan : piece) plan.run(write, categories, choices);
}

QCoro::Task<void> importMenuRun(std::shared_ptr<OnlineWriter> writer, WholeMenuRefs refs,
                                std::vector<MenuCategoryModel> categories, std::vector<MenuChoice> choices,
                                std::vector<MenuItemModel> dishes, std::vector<MenuPriceChange> prices) {
  // One unchanging copy shared by all pieces and reruns, instead of a copy of the whole import in
  // each callback.
  auto allCategories = std::make_shared<const std::vector<MenuCategoryModel>>(categories);
  // Categories and choices are committed before any dish, because the dish stage reads both back
  // from the store by their ids.
  for (auto& piece : chunkedForBatch(categories)) {
    auto saving = writer->saveVoid(
        [refs, piece, allCategories](SetUpWrite& write) { return importCategoriesBody(write, refs, piece, allCategories); });
    co_await saving;
  }
  auto allChoices = std::make_shared<const std::vector<MenuChoice>>(choices);
  for (auto& piece : chunkedForBatch(choices)) {
    auto saving = writer->saveVoid(
        [refs, piece, allChoices](SetUpWrite& write) { return importChoicesBody(write, refs, piece, allChoices); });
    co_await saving;
  }
  std::vector<ImportPlan> plans;
  plans.reserve(dishes.size() + prices.size());
  // Each plan captures its own copy of the dish, so it can run again if the transaction body is
  // repeated.
  for (const auto& dish : dishes)
    plans.push_back(ImportPlan{dish.categoryId, std::vector<std::string>(dish.choiceIds.begin(), dish.choiceIds.end()),
                               [document = refs.menuItems.doc(dish.id), dish](SetUpWrite& write,
                                                                              LinkedCategories& linkedCategories,
                                                                              LinkedChoices& linkedChoices) {
                                 writeDish(write, document, dish, linkedCategories, linkedChoices);
                               }});
  // Price changes follow the new dishes in the same list, so one transaction can hold some of
  // each.
  for (const auto& change : prices)
    plans.push_back(ImportPlan{std::nullopt, {},
                               [document = refs.menuItems.doc(change.id), price = change.basePrice](
                                   SetUpWrite& write, LinkedCategories&, LinkedChoices&) {
                                 writePrice(write, document, price);
                               }});
  // Pieces are cut by counted writes, not by plans. A dish with 3 choices of its own counts 5 and
  // a price change counts 2, so at 400 a transaction 80 such dishes fill one.
  for (auto& piece : chunkedByWrites<ImportPlan>(plans, [](const ImportPlan& plan) { return plan.links.size() + 2; })) {
    auto saving = writer->saveVoid([refs, piece](SetUpWrite& write) { return importPlansBody(write, refs, piece); });
    co_await saving;
  }
}

}  // namespace

QCoro::Task<void> MenuFirestoreRepository::deleteEntireMenu(std::vector<std::string> dishIds,
                                                            std::vector<std::string> choiceIds,
                                                            std::vector<std::string> categoryIds) const {
  // This method isn't a coroutine, so the error is thrown at the call itself and not when the task
  // is awaited.
  if (businessId_.empty()) throw StateError("No restaurant is signed in.");
  return deleteEntireMenuRun(writer_, serverDoc_, WholeMenuRefs{categoriesRef_, menuItemsRef_, choicesRef_, namesRef_},
                             std::move(dishIds), std::move(choiceIds), std::move(categoryIds));
}

QCoro::Task<void> MenuFirestoreRepository::importMenu(std::vector<MenuCategoryModel> categories,
                                                      std::vector<MenuChoice> choices,
                                                      std::vector<MenuItemModel> dishes,
                                                      std::vector<MenuPriceChange> prices) const {
  if (businessId_.empty()) throw StateError("No restaurant is signed in.");
  // All dishes are checked before the first transaction starts. The stages commit separately, so a
  // price found missing later would leave categories and choices already written.
  for (const auto& dish : dishes) requireImportedPrice(dish);
  return importMenuRun(writer_, WholeMenuRefs{categoriesRef_, menuItemsRef_, choicesRef_, namesRef_},
                       std::move(categories), std::move(choices), std::move(dishes), std::move(prices));
}

}  // namespace quorvel

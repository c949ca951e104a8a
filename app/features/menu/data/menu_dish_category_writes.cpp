// The repository's dish and category writes. Each body does every read first, then the guarded
// write steps; a body may run several times and keeps nothing between runs. The bodies are free
// functions taking their inputs by value, so nothing they use goes away while they wait.

#include "core/data/firestore/online_writer.h"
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
#include "features/menu/models/category_order.h"
#include "features/menu/models/dish_choices.h"
#include "features/menu/models/menu_rules.h"

#include <algorithm>

namespace quorvel {
namespace {

// Filled by position, and the first three members share a type: a swapped order still compiles but
// sends reads and writes to the wrong collection.
struct MenuRefs {
  cloud::CollectionReference categories, menuItems, choices;
  cloud::DocumentReference names;
};

bool listed(const std::vector<std::string>& ids, const std::string& id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Gives no set of answers for any choice. saveCategoryBody passes it to prunedChoicePrices because
// there only the list of a dish's choices has changed, not their answers.
std::optional<std::set<std::string>> everyAnswer(const std::string&) { return std::nullopt; }

// ---- saveMenuItem

QCoro::Task<void> saveDishBody(SetUpWrite& write, MenuRefs refs, MenuItemModel dish) {
  // These two reads can't run side by side: which choices the dish has depends on its category, so
  // the category must be there before the choice ids are known.
  auto readingCategory = LinkedCategories::read(write, refs.categories, {dish.categoryId});
  LinkedCategories categories = co_await readingCategory;
  const MenuCategoryModel category = categories.readable(dish.categoryId);
  auto readingChoices = LinkedChoices::read(write, refs.choices, dishChoiceIds(dish, &category));
  LinkedChoices choices = co_await readingChoices;
  writeDish(write, refs.menuItems.doc(dish.id), dish, categories, choices);
}

// The check that goes with saveDishBody: reads the dish from the server and tells whether it
// already holds what the save was to write.
QCoro::Task<bool> dishInPlace(MenuFirestoreRepository::ServerDoc serverDoc, cloud::DocumentReference document,
                              MenuItemModel dish) {
  auto reading = serverDoc(std::move(document));
  const auto stored = co_await reading;
  co_return storedAsWritten(stored, dish);
}

// ---- createCategory

QCoro::Task<void> createCategoryBody(SetUpWrite& write, MenuRefs refs, std::string name, std::string id) {
  // Both reads are started before either is awaited, so they wait together rather than one after
  // the other.
  auto readingNames = MenuNames::read(write, refs.names);
  auto readingAll = menu_reads::serverCategories(write, refs.categories);
  MenuNames names = co_await readingNames;
  const std::vector<MenuCategoryModel> all = co_await readingAll;
  // Compared with the categories read in this same run. The message shows the existing category's
  // stored name, not the spelling just typed.
  if (auto existing = categoryNamed(all, name)) throw FriendlyMessageException(categoryExistsMessage(existing->name));
  // Colour and position both follow from the categories just read, so a repeated run works them
  // out afresh. The id comes from the caller and stays the same.
  const MenuCategoryModel category{id, cleanCategoryName(name), nextCategoryColour(all), nextCategoryPosition(all), {}};
  LinkedChoices none = LinkedChoices::planned({});
  // No earlier name is passed, as the category is new; saveCategoryBody passes the stored one
  // here.
  writeCategory(write, refs.categories.doc(id), category, none, names, std::nullopt, all);
}

// Existence is enough to count the category as created, because the id was chosen by the caller
// for this one. Name and colour are not compared.
QCoro::Task<bool> documentThere(MenuFirestoreRepository::ServerDoc serverDoc, cloud::DocumentReference document) {
  auto reading = serverDoc(std::move(document));
  const auto stored = co_await reading;
  co_return stored.has_value();
}

// Wraps the save in order to give back the id, which the caller gets only once the save has
// finished; a failed save throws instead.
QCoro::Task<std::string> createCategoryRun(std::shared_ptr<OnlineWriter> writer,
                                           MenuFirestoreRepository::ServerDoc serverDoc, MenuRefs refs,
                                           std::string name, std::string id) {
  auto saving = writer->saveSettling(
      [refs, name, id](SetUpWrite& write) { return createCategoryBody(write, refs, name, id); },
      [serverDoc, document = refs.categories.doc(id)] { return documentThere(serverDoc, document); });
  co_await saving;
  co_return id;
}

// ---- saveCategory

std::string tooManyDishesMessage(const std::string& storedName) {
  return "\"" + storedName + "\" has too many dishes to change its choices in one save.";
}

// Works in a fixed order: read the category, work out its new choices, prune the prices of its
// dishes, check the size of the save, then write. Everything that may refuse the save in this body
// stands before the first write step.
QCoro::Task<void> saveCategoryBody(SetUpWrite& write, MenuRefs refs, std::string id, std::vector<std::string> link,
                                   std::optional<std::uint32_t> color, std::optional<std::string> name,
                                   std::vector<std::string> unlink) {
  auto readingCategory = LinkedCategories::read(write, refs.categories, {id});
  std::optional<QCoro::Task<MenuNames>> readingNames;
  // The names document is read only for a rename; otherwise MenuNames::none() stands in for it.
  if (name) readingNames.emplace(MenuNames::read(write, refs.names));
  auto readingAll = menu_reads::serverCategories(write, refs.categories);
  LinkedCategories categories = co_await readingCategory;
  MenuNames names = MenuNames::none();
  if (readingNames) names = co_await *readingNames;
  std::vector<MenuCategoryModel> others = co_await readingAll;
  // writeCategory gets this category as `updated`, so the list of the others must not hold its
  // stored form as well.
  std::erase_if(others, [&id](const MenuCategoryModel& category) { return category.id == id; });
  const MenuCategoryModel stored = categories.readable(id);

  // Only choices that are really new are read. With stored {a, b}, link {b, c, c, d} and unlink
  // {a, d}, this leaves {c}: b is already linked, c counts once, and d is dropped because unlink
  // wins.
  std::vector<std::string> newlyLinked;
  for (const auto& choiceId : menu_reads::withoutRepeats(link))
    if (!listed(stored.choiceIds, choiceId) && !listed(unlink, choiceId)) newlyLinked.push_back(choiceId);
  auto readingChoices = LinkedChoices::read(write, refs.choices, newlyLinked);
  LinkedChoices choices = co_await readingChoices;

  // Kept choices stay in their stored order and new ones go to the end. The example above ends as
  // {b, c}.
  std::vector<std::string> choiceIds;
  for (const auto& choiceId : stored.choiceIds)
    if (!listed(unlink, choiceId)) choiceIds.push_back(choiceId);
  choiceIds.insert(choiceIds.end(), newlyLinked.begin(), newlyLinked.end());
  MenuCategoryModel updated = stored.withChoiceIds(choiceIds);
  if (name) updated = updated.withName(*name);
  if (color) updated = updated.withColor(*color);

  std::vector<std::pair<std::string, ChoicePrices>> repriced;
  // True only if an id to unlink is linked now. Otherwise no dish can lose a choice through this
  // save and the dishes are not read at all.
  const bool unlinks = std::any_of(stored.choiceIds.begin(), stored.choiceIds.end(),
                                   [&unlink](const std::string& choiceId) { return listed(unlink, choiceId); });
  if (unlinks) {
    // No chunk size is given, unlike in deleteCategoryPass: the prices change in the same save as
    // the category, so there is no later pass for remaining dishes.
    auto readingFiled = menu_reads::filedUnder(write, refs.menuItems, id, std::nullopt);
    const FiledDishes filed = co_await readingFiled;
    for (const auto& [dishId, document] : filed.dishes) {
      const auto dish = MenuFirestoreRepository::dishFrom(dishId, document);
      if (!dish)
        throw FriendlyMessageException("A dish could not be read (" + dishId +
                                       "). Fix or delete it, then save the category again.");
      // The dish's choices are worked out against the updated category, not the stored one. An
      // unlinked choice therefore loses its prices on a dish unless dishChoiceIds still gives it
      // for that dish.
      ChoicePrices prices = prunedChoicePrices(dish->choicePrices, dishChoiceIds(*dish, &updated), &everyAnswer);
      // Dishes whose prices stay the same are neither written nor counted towards the limit below.
      if (!sameChoicePrices(prices, dish->choicePrices)) repriced.emplace_back(dishId, std::move(prices));
    }
  }
  // The category counts as 1. With 2 new links, 497 repriced dishes make 500 and pass, while 498
  // make 501 and are refused.
  if (1 + newlyLinked.size() + repriced.size() > 500) throw FriendlyMessageException(tooManyDishesMessage(stored.name));

  // The stored name and choice ids go along so that the write can tell what changed from what was
  // there before.
  writeCategory(write, refs.categories.doc(id), updated, choices, names, stored.name, others, stored.choiceIds);
  // Sends the prices alone, not the whole dish.
  for (const auto& [dishId, prices] : repriced)
    write.change(refs.menuItems.doc(dishId), cloud::ValueMap{{"choicePrices", choicePricesToMap(prices)}});
}

// The check that goes with saveCategoryBody. Only what the caller asked to change is compared; a
// name or colour that was not given is not looked at.
QCoro::Task<bool> categoryInPlace(MenuFirestoreRepository::ServerDoc serverDoc, cloud::DocumentReference document,
                                  std::vector<std::string> link, std::optional<std::uint32_t> color,
                                  std::optional<std::string> name, std::vector<std::string> unlink) {
  auto reading = serverDoc(std::move(document));
  const auto stored = co_await reading;
  if (!stored) co_return false;
  if (name) {
    // Compared in cleaned form, so a typed name that differs only in what cleanCategoryName takes
    // out still matches.
    const cloud::Value* storedName = stored->find("name");
    if (!storedName || !storedName->isText() || storedName->asText() != cleanCategoryName(*name)) co_return false;
  }
  if (color) {
    const cloud::Value* storedColor = stored->find("color");
    if (!storedColor || !sameStoredValue(*storedColor, cloud::Value(std::int64_t(*color)))) co_return false;
  }
  // A missing or malformed list counts as no linked choices: any id still to be linked then fails
  // the check, while ids to unlink pass it.
  std::vector<std::string> ids;
  if (const cloud::Value* storedIds = stored->find("choiceIds"))
    if (const cloud::ValueArray* list = storedIds->arrayOrNull())
      for (const auto& value : *list)
        if (value.isText()) ids.push_back(value.asText());
  // An id in both sets is not linked: only the unlink set speaks for it.
  for (const auto& choiceId : link)
    if (!listed(unlink, choiceId) && !listed(ids, choiceId)) co_return false;
  for (const auto& choiceId : unlink)
    if (listed(ids, choiceId)) co_return false;
  co_return true;
}

// ---- reorderCategories

QCoro::Task<void> reorderBody(SetUpWrite& write, MenuRefs refs, std::vector<std::string> ids) {
  // Two reads with different uses: the listed categories are the ones to be moved, while the full
  // list supplies the `others` that writeCategory asks for.
  auto readingListed = LinkedCategories::read(write, refs.categories, ids);
  auto readingAll = menu_reads::serverCategories(write, refs.categories);
  LinkedCategories categories = co_await readingListed;
  const std::vector<MenuCategoryModel> all = co_await readingAll;
  LinkedChoices linksNothing(std::nullopt, {});
  // Counts only the listed categories that could be read. For {a, x, b} with x missing, a gets 0
  // and b gets 1, so a stale id leaves no gap.
  std::int64_t position = 0;
  for (const auto& id : menu_reads::withoutRepeats(ids)) {
    const auto entry = categories.entries().find(id);
    if (entry == categories.entries().end() || !entry->second) continue;
    const MenuCategoryModel& stored = *entry->second;
    // A category already in its place is not written, but it still uses up its position.
    if (stored.position != position) {
      std::vector<MenuCategoryModel> others;
      for (const auto& category : all)
        if (category.id != id) others.push_back(category);
      MenuNames untouched = MenuNames::none();
      writeCategory(write, refs.categories.doc(id), stored.withPosition(position), linksNothing, untouched,
                    stored.name, others, stored.choiceIds);
    }
    ++position;
  }
}

// ---- deleteCategory

// One pass: true while there is more to do.
QCoro::Task<bool> deleteCategoryPass(SetUpWrite& write, MenuRefs refs, std::string id,
                                     std::optional<std::string> target) {
  // The target is read in the same pass as the moves, so each pass checks it anew.
  std::vector<std::string> ids{id};
  if (target) ids.push_back(*target);
  auto readingCategories = LinkedCategories::read(write, refs.categories, ids);
  auto readingFiled = menu_reads::filedUnder(write, refs.menuItems, id, kMenuChunk);
  LinkedCategories categories = co_await readingCategories;
  const FiledDishes filed = co_await readingFiled;
  // The category is removed only by a pass that finds no dishes and nothing more to ask for, so no
  // dish found by these reads is left under a deleted category.
  if (filed.dishes.empty()) {
    if (filed.more) co_return true;  // the first rows were all stale: ask again
    write.remove(refs.categories.doc(id));
    co_return false;
  }
  // A target is asked for only once there are dishes to move, so an empty category can be deleted
  // without one. The category itself is refused as target: its dishes would never run out and
  // deleteCategoryRun would loop for ever.
  if (!target || *target == id) throw FriendlyMessageException("Choose the category to move its dishes to.");
  categories.require(*target);
  for (const auto& [dishId, document] : filed.dishes) {
    const auto dish = MenuFirestoreRepository::dishFrom(dishId, document);
    if (!dish)
      throw FriendlyMessageException("A dish could not be read (" + dishId +
                                     "). Fix or delete it, then delete the category again.");
    writeDishMove(write, refs.menuItems.doc(dishId), *dish, categories, *target);
  }
  // True even if these were the last dishes; the next pass finds none and removes the category. A
  // category whose dishes fit in one chunk thus takes two passes.
  co_return true;
}

QCoro::Task<void> deleteCategoryRun(std::shared_ptr<OnlineWriter> writer, MenuRefs refs, std::string id,
                                    std::optional<std::string> target) {
  // Each pass is a save of its own. If one fails, dishes moved by earlier passes stay in the
  // target, and calling the delete again carries on with the rest.
  for (;;) {
    auto pass = writer->save([refs, id, target](SetUpWrite& write) { return deleteCategoryPass(write, refs, id, target); });
    if (!co_await pass) co_return;
  }
}

// ---- moveMenuItems

QCoro::Task<void> moveChunkBody(SetUpWrite& write, MenuRefs refs, std::vector<std::string> ids, std::string target) {
  auto readingTarget = LinkedCategories::read(write, refs.categories, {target});
  auto readingDishes = menu_reads::readAll(write, refs.menuItems, ids);
  LinkedCategories categories = co_await readingTarget;
  const auto dishes = co_await readingDishes;
  // A dish that can't be read is passed over here, whereas deleteCategoryPass stops at one: its
  // category stays, so the dish still has a place.
  for (const auto& [dishId, document] : dishes)
    if (const auto dish = MenuFirestoreRepository::dishFrom(dishId, document))
      writeDishMove(write, refs.menuItems.doc(dishId), *dish, categories, target);
}

QCoro::Task<void> moveRun(std::shared_ptr<OnlineWriter> writer, MenuRefs refs, std::vector<std::string> ids,
                          std::string target) {
  // Chunks are saved one after another, each awaited before the next begins. A failure stops the
  // run and leaves the earlier chunks moved.
  for (auto& chunk : chunkedForBatch(ids)) {
    auto saving = writer->saveVoid([refs, chunk, target](SetUpWrite& write) {
      return moveChunkBody(write, refs, chunk, target);
    });
    co_await saving;
  }
}

// Has nothing to wait for; the co_return makes it a coroutine, so it returns a task like the other
// bodies.
QCoro::Task<void> removeDishBody(SetUpWrite& write, cloud::DocumentReference document) {
  write.remove(document);
  co_return;
}

}  // namespace

// Not a coroutine itself: it returns the writer's task, which may still be running after this call
// ends. The lambdas therefore capture copies, serverDoc_ included, and not `this`.
QCoro::Task<void> MenuFirestoreRepository::saveMenuItem(MenuItemModel dish) const {
  const MenuRefs refs{categoriesRef_, menuItemsRef_, choicesRef_, namesRef_};
  auto document = menuItemsRef_.doc(dish.id);
  return writer_->saveSettling([refs, dish](SetUpWrite& write) { return saveDishBody(write, refs, dish); },
                               [serverDoc = serverDoc_, document, dish] { return dishInPlace(serverDoc, document, dish); });
}

QCoro::Task<void> MenuFirestoreRepository::deleteMenuItem(std::string id) const {
  auto document = menuItemsRef_.doc(id);
  return writer_->saveVoid([document](SetUpWrite& write) { return removeDishBody(write, document); });
}

QCoro::Task<std::string> MenuFirestoreRepository::createCategory(std::string name, std::string id) const {
  return createCategoryRun(writer_, serverDoc_, MenuRefs{categoriesRef_, menuItemsRef_, choicesRef_, namesRef_},
                           std::move(name), std::move(id));
}

QCoro::Task<void> MenuFirestoreRepository::saveCategory(std::string id, std::vector<std::string> link,
                                                        std::optional<std::uint32_t> color,
                                                        std::optional<std::string> name,
                                                        std::vector<std::string> unlink) const {
  const MenuRefs refs{categoriesRef_, menuItemsRef_, choicesRef_, namesRef_};
  auto document = categoriesRef_.doc(id);
  // Both lambdas get the same inputs, so the check judges exactly the change the body was asked to
  // make.
  return writer_->saveSettling(
      [refs, id, link, color, name, unlink](SetUpWrite& write) {
        return saveCategoryBody(write, refs, id, link, color, name, unlink);
      },
      [serverDoc = serverDoc_, document, link, color, name, unlink] {
        return categoryInPlace(serverDoc, document, link, color, name, unlink);
      });
}

QCoro::Task<void> MenuFirestoreRepository::reorderCategories(std::vector<std::string> ids) const {
  const MenuRefs refs{categoriesRef_, menuItemsRef_, choicesRef_, namesRef_};
  return writer_->saveVoid([refs, ids](SetUpWrite& write) { return reorderBody(write, refs, ids); });
}

// Hands copies of the writer and the references to the run, which may outlast this repository
// object.
QCoro::Task<void> MenuFirestoreRepository::deleteCategory(std::string id, std::optional<std::string> target) const {
  return deleteCategoryRun(writer_, MenuRefs{categoriesRef_, menuItemsRef_, choicesRef_, namesRef_}, std::move(id),
                           std::move(target));
}

QCoro::Task<void> MenuFirestoreRepository::moveMenuItems(std::vector<std::string> ids, std::string target) const {
  return moveRun(writer_, MenuRefs{categoriesRef_, menuItemsRef_, choicesRef_, namesRef_}, std::move(ids),
                 std::move(target));
}

}  // namespace quorvel

// Restoring a deleted menu: the plan, a dry run of every rule over it, then ten stages of
// transactions run strictly one after another. A failure stops the restore where it is; the copy
// is deleted only at the end, so the same copy can be restored again.

#include "features/menu/data/menu_copy_restore.h"

#include "core/data/firestore/cloud_client.h"
#include "core/data/firestore/firestore_business_paths.h"
#include "core/data/firestore/online_writer.h"
#include "core/errors/exceptions.h"
#include "features/menu/data/linked_categories.h"
#include "features/menu/data/linked_choices.h"
#include "features/menu/data/linked_reads.h"
#include "features/menu/data/menu_chunks.h"
#include "features/menu/data/menu_copy_store.h"
#include "features/menu/data/menu_firestore_repository.h"
#include "features/menu/data/menu_names.h"
#include "features/menu/data/menu_server_reads.h"
#include "features/menu/data/menu_write_steps.h"
#include "features/menu/data/stored_as_written.h"
#include "features/menu/models/category_order.h"
#include "features/menu/models/dish_choices.h"
#include "features/menu/models/menu_name_key.h"
#include "features/menu/models/menu_rules.h"

#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace quorvel {
namespace {

// Puts a deleted menu back by turning the copy and the current lists into a plan and carrying that
// out against Firestore. MenuCopyStore::restore builds the plan with restorePlan, sends it through
// dryRunRestore so that a broken rule surfaces before the first write, and shares it as a
// RestoreWork with restoreRun. The order of the stages matters: copied choices and categories must
// exist before anything is linked to them, and a replaced document goes only after its links and
// dishes have moved. Work too big for one transaction is cut into pieces or repeated in passes
// until one finds nothing.
template <class T>
MenuIdReplacements replacementsByName(const std::vector<T>& current, const std::vector<T>& copied) {
  std::unordered_map<std::string, std::string> byKey;  // the last copied one of a key wins
  for (const auto& item : copied) byKey[menuNameKey(item.name)] = item.id;
  MenuIdReplacements replacements;
  for (const auto& item : current) {
    const auto found = byKey.find(menuNameKey(item.name));
    // Pairs run from the current id to the copied id. If current c1 and copied k9 give the same
    // name key, the result is (c1, k9). With equal ids there is no pair, because the copied
    // document simply overwrites the current one.
    if (found != byKey.end() && found->second != item.id) replacements.emplace_back(item.id, found->second);
  }
  return replacements;
}

std::unordered_set<std::string> oldIdsOf(const MenuIdReplacements& replacements) {
  std::unordered_set<std::string> ids;
  for (const auto& [from, to] : replacements) ids.insert(from);
  return ids;
}

// An id without an entry gives an empty name instead of an error, and restorePlan passes that on
// to menuDishKeyOf.
std::string categoryNameIn(const std::unordered_map<std::string, std::string>& names, const std::string& id) {
  const auto found = names.find(id);
  return found == names.end() ? std::string() : found->second;
}

// The ids with the replaced ones turned into their replacements, each id once at its first place.
std::vector<std::string> relinkedIds(const std::vector<std::string>& ids,
                                     const std::unordered_map<std::string, std::string>& replacing) {
  std::vector<std::string> relinked;
  std::unordered_set<std::string> seen;
  for (const auto& id : ids) {
    const auto found = replacing.find(id);
    const std::string& now = found == replacing.end() ? id : found->second;
    // The repeat check runs on the id after replacing: [a, b, c] with a turned into c gives [c,
    // b], not c twice.
    if (seen.insert(now).second) relinked.push_back(now);
  }
  return relinked;
}

// Leaves out items that are about to be replaced. They share a name key with their replacement, so
// in the list of other names they would clash with the very item taking their place.
template <class T>
std::vector<T> notReplaced(const std::vector<T>& items, const std::unordered_set<std::string>& replaced) {
  std::vector<T> kept;
  for (const auto& item : items)
    if (!replaced.contains(item.id)) kept.push_back(item);
  return kept;
}

template <class T>
std::vector<T> joinedLists(std::vector<T> first, const std::vector<T>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// Takes a category out of the list its own name is checked against, so that it doesn't clash with
// itself.
std::vector<MenuCategoryModel> withoutCategory(const std::vector<MenuCategoryModel>& list, const std::string& id) {
  std::vector<MenuCategoryModel> others;
  for (const auto& category : list)
    if (category.id != id) others.push_back(category);
  return others;
}

// One step of the dish stage: a deletion (no dish) or a put.
struct RestoreDishStep {
  std::string deleteId;
  std::optional<MenuItemModel> put;
  // The weight chunkedByWrites adds up: a put counts its own choice ids plus 2, a deletion 1. A
  // dish with 3 choices weighs 5, so 80 such dishes fill a piece of 400 and the next one starts a
  // new piece.
  std::size_t writes() const { return put ? put->choiceIds.size() + 2 : 1; }
};

struct RestoreRefs {
  cloud::CollectionReference categories, menuItems, choices, chunks;
  cloud::DocumentReference names, copy;
};

// Filled once by MenuCopyStore::restore and then shared as const by the stages, so pieces of the
// same restore work from one plan. The replaced id sets are taken from the plan's replacements.
struct RestoreWork {
  MenuRestorePlan plan;
  std::vector<std::string> chunkIds;
  std::unordered_set<std::string> replacedChoiceIds, replacedCategoryIds;
  std::vector<RestoreDishStep> dishSteps;
};

// Closes the bracket opened by the message before it, which ends in the id; used for categories as
// well as dishes.
constexpr const char* kRestoreAgainDish = "). Fix or delete it, then restore again.";

// Writes one piece of the copied choices. The stored choices are read afresh in each transaction,
// so a choice added since the restore was planned still takes part in the name check.
QCoro::Task<void> restoreChoicesBody(SetUpWrite& write, RestoreRefs refs, std::shared_ptr<const RestoreWork> work,
                                     std::vector<MenuChoice> piece) {
  auto readingNames = MenuNames::read(write, refs.names);
  auto readingStored = menu_reads::serverChoices(write, refs.choices);
  MenuNames names = co_await readingNames;
  const auto stored = co_await readingStored;
  // Holds the whole plan's choices, not just this piece's, so that a clash with a choice from
  // another piece is seen here too.
  const ChoiceNameKeys others(joinedLists(notReplaced(stored, work->replacedChoiceIds), work->plan.choicesToWrite));
  for (const auto& choice : piece) writeChoice(write, refs.choices.doc(choice.id), choice, names, others, std::nullopt);
}

QCoro::Task<void> restoreCategoriesBody(SetUpWrite& write, RestoreRefs refs, std::shared_ptr<const RestoreWork> work,
                                        std::vector<MenuCategoryModel> piece) {
  auto readingNames = MenuNames::read(write, refs.names);
  auto readingStored = menu_reads::serverCategories(write, refs.categories);
  std::vector<std::string> choiceIds;
  for (const auto& category : piece) choiceIds.insert(choiceIds.end(), category.choiceIds.begin(), category.choiceIds.end());
  // Relies on the choice stage being finished: the copied choices that these categories link to
  // are read from the server here.
  auto readingChoices = LinkedChoices::read(write, refs.choices, menu_reads::withoutRepeats(choiceIds));
  MenuNames names = co_await readingNames;
  const auto stored = co_await readingStored;
  LinkedChoices choices = co_await readingChoices;
  const auto all = joinedLists(notReplaced(stored, work->replacedCategoryIds), work->plan.categoriesToWrite);
  for (const auto& category : piece)
    writeCategory(write, refs.categories.doc(category.id), category, choices, names, std::nullopt,
                  withoutCategory(all, category.id));
}

// One transaction of a choice's relink loop; false when nothing was left to relink.
QCoro::Task<bool> relinkChoiceBody(SetUpWrite& write, RestoreRefs refs, std::string from, std::string to) {
  auto queryingCategories = write.queryContaining(refs.categories, "choiceIds", cloud::Value(from));
  auto queryingDishes = write.queryAll(refs.menuItems);
  const QueriedDocuments categoryRows = co_await queryingCategories;
  const QueriedDocuments dishRows = co_await queryingDishes;
  std::vector<std::string> categoryIds;
  for (const auto& row : categoryRows)
    if (categoryIds.size() < kMenuChunk) categoryIds.push_back(row.second);
  std::vector<std::string> dishIds;
  // Dishes are taken only while the categories leave room, so none is relinked before the last
  // category listing `from` fits in the pass. With 450 such categories, the first pass does 400
  // and no dish, the second the other 50 and up to 350 dishes. A dish's prices are thus pruned
  // against a category that already carries `to`.
  for (const auto& [data, id] : dishRows)
    if (categoryIds.size() + dishIds.size() < kMenuChunk && dishMentionsChoice(data, from)) dishIds.push_back(id);
  if (categoryIds.empty() && dishIds.empty()) co_return false;

  auto readingDishes = menu_reads::readAll(write, refs.menuItems, dishIds);
  const auto dishDocuments = co_await readingDishes;
  std::vector<MenuItemModel> dishes;
  // The categories of the dishes are read along with those to relink, because what a dish asks
  // depends on its category as well.
  std::vector<std::string> readIds = categoryIds;
  for (const auto& [id, document] : dishDocuments) {
    if (!document.exists || !document.data) continue;
    auto dish = MenuFirestoreRepository::dishFrom(id, document);
    if (!dish) throw FriendlyMessageException("A dish could not be read (" + id + kRestoreAgainDish);
    readIds.push_back(dish->categoryId);
    dishes.push_back(std::move(*dish));
  }
  auto readingCategories = LinkedCategories::read(write, refs.categories, menu_reads::withoutRepeats(readIds));
  auto readingChoices = LinkedChoices::read(write, refs.choices, {to, from});
  LinkedCategories categories = co_await readingCategories;
  LinkedChoices choices = co_await readingChoices;

  const std::unordered_map<std::string, std::string> replacing{{from, to}};
  // Remembers the categories as this pass leaves them. `categories` still holds them as read, with
  // the old id, and dishes filed under them must be judged by the new list.
  std::map<std::string, MenuCategoryModel> relinked;
  for (const auto& id : categoryIds) {
    const auto& entry = categories.require(id);  // "Choose a category." / "no longer exists"
    if (!entry) throw FriendlyMessageException("A category could not be read (" + id + kRestoreAgainDish);
    const MenuCategoryModel after = entry->withChoiceIds(relinkedIds(entry->choiceIds, replacing));
    MenuNames untouched = MenuNames::none();
    writeCategory(write, refs.categories.doc(id), after, choices, untouched, entry->name, {}, entry->choiceIds);
    relinked.emplace(id, after);
  }
  const auto fromAnswers = choices.entries().contains(from) ? choices.entries().at(from) : std::nullopt;
  const auto toAnswers = choices.entries().contains(to) ? choices.entries().at(to) : std::nullopt;
  for (const auto& dish : dishes) {
    const std::vector<std::string> ids =
        relinkedIds(std::vector<std::string>(dish.choiceIds.begin(), dish.choiceIds.end()), replacing);
    std::optional<MenuCategoryModel> category;
    if (const auto found = relinked.find(dish.categoryId); found != relinked.end())
      category = found->second;
    else
      category = categories.readableIfThere(dish.categoryId);
    const MenuItemModel after = dish.withChoiceIds(ids);
    // Own prices are first carried from the old choice's answers to the new one's, then pruned.
    // Pruning first would lose them, since the dish no longer asks `from` after relinking. For
    // `to` only its existing answers keep a price; other choices that are still asked keep theirs
    // in full.
    const ChoicePrices moved = relinkedChoicePrices(dish.choicePrices, from, fromAnswers, to, toAnswers);
    const ChoicePrices prices = prunedChoicePrices(
        moved, dishChoiceIds(after, category ? &*category : nullptr),
        [&choices, &to](const std::string& id) -> std::optional<std::set<std::string>> {
          if (id != to) return std::nullopt;
          return choices.answersOf(id);
        });
    writeDishChoices(write, refs.menuItems.doc(dish.id), dish, ids, prices, choices);
  }
  co_return true;
}

// Runs one piece of deletions and puts. Categories have to be read before choices, because the
// choices a dish asks come partly from its category, and both before the first write.
QCoro::Task<void> restoreDishesBody(SetUpWrite& write, RestoreRefs refs, std::vector<RestoreDishStep> piece) {
  std::vector<std::string> categoryIds;
  for (const auto& step : piece)
    if (step.put) categoryIds.push_back(step.put->categoryId);
  auto readingCategories = LinkedCategories::read(write, refs.categories, menu_reads::withoutRepeats(categoryIds));
  LinkedCategories categories = co_await readingCategories;
  std::vector<std::string> choiceIds;
  for (const auto& step : piece) {
    if (!step.put) continue;
    const auto category = categories.entries().find(step.put->categoryId);
    if (category == categories.entries().end() || !category->second) continue;
    for (auto& id : dishChoiceIds(*step.put, &*category->second)) choiceIds.push_back(std::move(id));
  }
  auto readingChoices = LinkedChoices::read(write, refs.choices, menu_reads::withoutRepeats(choiceIds));
  LinkedChoices choices = co_await readingChoices;
  for (const auto& step : piece) {
    if (step.put)
      writeDish(write, refs.menuItems.doc(step.put->id), *step.put, categories, choices);
    else
      write.remove(refs.menuItems.doc(step.deleteId));
  }
}

// One transaction of a category's move loop; false when no dish was left under the old one.
QCoro::Task<bool> moveDishesBody(SetUpWrite& write, RestoreRefs refs, std::string from, std::string to) {
  // The query needs no cursor, since a moved dish no longer matches it. 900 dishes take passes of
  // 400, 400 and 100, and a fourth finds none and returns false. An unreadable dish throws,
  // because passing over it would have it found again.
  auto querying = write.queryEqual(refs.menuItems, "categoryId", cloud::Value(from));
  const QueriedDocuments rows = co_await querying;
  if (rows.empty()) co_return false;
  std::vector<std::string> ids;
  for (const auto& row : rows)
    if (ids.size() < kMenuChunk) ids.push_back(row.second);
  auto readingDishes = menu_reads::readAll(write, refs.menuItems, ids);
  auto readingTarget = LinkedCategories::read(write, refs.categories, {to});
  const auto documents = co_await readingDishes;
  LinkedCategories categories = co_await readingTarget;
  for (const auto& [id, document] : documents) {
    if (!document.exists || !document.data) continue;
    const auto dish = MenuFirestoreRepository::dishFrom(id, document);
    if (!dish) throw FriendlyMessageException("A dish could not be read (" + id + kRestoreAgainDish);
    writeDishMove(write, refs.menuItems.doc(id), *dish, categories, to);
  }
  co_return true;
}

// Supplies the name for an error message and falls back to the id when the document is missing or
// its name isn't text.
std::string storedNameOr(const StoredDocument& document, const std::string& id) {
  if (document.data)
    if (const cloud::Value* name = document.data->find("name"); name && name->textOrNull()) return *name->textOrNull();
  return id;
}

// Deletes a replaced choice after looking again, in the same transaction, for categories or dishes
// that use it. A link made since the relink stage stops the restore here, before the copy is
// deleted, so the menu can be restored again.
QCoro::Task<void> deleteReplacedChoiceBody(SetUpWrite& write, RestoreRefs refs, std::string id) {
  auto reading = write.read(refs.choices.doc(id));
  auto queryingCategories = write.queryContaining(refs.categories, "choiceIds", cloud::Value(id));
  auto queryingDishes = write.queryAll(refs.menuItems);
  const StoredDocument document = co_await reading;
  const QueriedDocuments categoryRows = co_await queryingCategories;
  const QueriedDocuments dishRows = co_await queryingDishes;
  bool used = !categoryRows.empty();
  for (const auto& row : dishRows) used = used || dishMentionsChoice(row.first, id);
  if (used)
    throw FriendlyMessageException("\"" + storedNameOr(document, id) +
                                   "\" was added to a dish while restoring. Restore the menu again.");
  if (document.exists) write.remove(refs.choices.doc(id));
}

QCoro::Task<void> deleteReplacedCategoryBody(SetUpWrite& write, RestoreRefs refs, std::string id) {
  auto reading = write.read(refs.categories.doc(id));
  auto queryingDishes = write.queryEqual(refs.menuItems, "categoryId", cloud::Value(id));
  const StoredDocument document = co_await reading;
  const QueriedDocuments dishRows = co_await queryingDishes;
  if (!dishRows.empty())
    throw FriendlyMessageException("A dish was filed under \"" + storedNameOr(document, id) +
                                   "\" while restoring. Restore the menu again.");
  if (document.exists) write.remove(refs.categories.doc(id));
}

// True when serverDoc finds no document; the check that goes to saveSettling beside a deletion.
QCoro::Task<bool> goneFromServer(MenuCopyStore::ServerDoc serverDoc, cloud::DocumentReference document) {
  auto reading = serverDoc(std::move(document));
  co_return !(co_await reading).has_value();
}

// The chunks and the copy's main document go in one transaction, so neither is left without the
// other.
QCoro::Task<void> deleteCopyBody(SetUpWrite& write, RestoreRefs refs, std::vector<std::string> chunkIds) {
  for (const auto& id : chunkIds) write.remove(refs.chunks.doc(id));
  write.remove(refs.copy);
  // With nothing to await, this statement is what makes the function a coroutine and so gives it a
  // task to return.
  co_return;
}

// Awaits each save before starting the next, because a later stage reads what earlier ones stored.
// `plan` refers into `work`, which this coroutine's own shared_ptr keeps alive. Bodies get their
// piece and references by copy.
QCoro::Task<void> restoreRun(std::shared_ptr<OnlineWriter> writer, MenuCopyStore::ServerDoc serverDoc, RestoreRefs refs,
                             std::shared_ptr<const RestoreWork> work) {
  const MenuRestorePlan& plan = work->plan;
  for (auto& piece : chunkedForBatch(plan.choicesToWrite)) {
    auto saving = writer->saveVoid([refs, work, piece](SetUpWrite& w) { return restoreChoicesBody(w, refs, work, piece); });
    co_await saving;
  }
  for (auto& piece : chunkedByWrites<MenuCategoryModel>(
           plan.categoriesToWrite, [](const MenuCategoryModel& c) { return c.choiceIds.size() + 1; })) {
    auto saving =
        writer->saveVoid([refs, work, piece](SetUpWrite& w) { return restoreCategoriesBody(w, refs, work, piece); });
    co_await saving;
  }
  // Comes after both write stages, because `to` is the id of a copied choice that must be stored
  // by now. Each pass is its own transaction, and the loop ends with the first that finds no use
  // of `from`.
  for (const auto& [from, to] : plan.choiceReplacements) {
    for (;;) {
      auto pass = writer->save([refs, from, to](SetUpWrite& w) { return relinkChoiceBody(w, refs, from, to); });
      if (!co_await pass) break;
    }
  }
  for (auto& piece : chunkedByWrites<RestoreDishStep>(work->dishSteps, [](const RestoreDishStep& s) { return s.writes(); })) {
    auto saving = writer->saveVoid([refs, piece](SetUpWrite& w) { return restoreDishesBody(w, refs, piece); });
    co_await saving;
  }
  // Follows the dish stage, so dishes the plan rewrites or deletes are settled first and this loop
  // moves what is still filed under the old category.
  for (const auto& [from, to] : plan.categoryReplacements) {
    for (;;) {
      auto pass = writer->save([refs, from, to](SetUpWrite& w) { return moveDishesBody(w, refs, from, to); });
      if (!co_await pass) break;
    }
  }
  for (const auto& [from, to] : plan.choiceReplacements) {
    auto saving = writer->saveSettling([refs, id = from](SetUpWrite& w) { return deleteReplacedChoiceBody(w, refs, id); },
                                       [serverDoc, document = refs.choices.doc(from)] {
                                         return goneFromServer(serverDoc, document);
                                       });
    co_await saving;
  }
  for (const auto& [from, to] : plan.categoryReplacements) {
    auto saving = writer->saveSettling(
        [refs, id = from](SetUpWrite& w) { return deleteReplacedCategoryBody(w, refs, id); },
        [serverDoc, document = refs.categories.doc(from)] { return goneFromServer(serverDoc, document); });
    co_await saving;
  }
  auto deleting =
      writer->saveVoid([refs, chunkIds = work->chunkIds](SetUpWrite& w) { return deleteCopyBody(w, refs, chunkIds); });
  co_await deleting;
}

}  // namespace

// Runs the plan through the same write steps as the real stages, with a DryRunWrite in place of a
// transaction and planned sets in place of server reads. Choices, categories and dishes go in the
// order of the stages, so a rule one of them breaks throws here, before restoreRun starts.
void dryRunRestore(const MenuRestorePlan& plan, const std::vector<MenuCategoryModel>& categories,
                   const std::vector<MenuChoice>& choices, const cloud::CollectionReference& categoriesRef,
                   const cloud::CollectionReference& choicesRef, const cloud::CollectionReference& menuItemsRef,
                   const cloud::DocumentReference& namesRef) {
  DryRunWrite dry;
  MenuNames names = MenuNames::planned(namesRef);
  const auto otherChoices = joinedLists(notReplaced(choices, oldIdsOf(plan.choiceReplacements)), plan.choicesToWrite);
  const ChoiceNameKeys otherChoiceKeys(otherChoices);
  for (const auto& choice : plan.choicesToWrite)
    writeChoice(dry, choicesRef.doc(choice.id), choice, names, otherChoiceKeys, std::nullopt);
  // Includes the current choices that stay, not only the copied ones, since a category or dish may
  // link to either.
  LinkedChoices plannedChoices = LinkedChoices::planned(otherChoices);
  const auto allCategories =
      joinedLists(notReplaced(categories, oldIdsOf(plan.categoryReplacements)), plan.categoriesToWrite);
  for (const auto& category : plan.categoriesToWrite)
    writeCategory(dry, categoriesRef.doc(category.id), category, plannedChoices, names, std::nullopt,
                  withoutCategory(allCategories, category.id));
  const std::unordered_map<std::string, std::string> replacing(plan.choiceReplacements.begin(),
                                                                plan.choiceReplacements.end());
  // The categories dishes can be filed under: those to be written and those that stay. The latter
  // get their choice ids replaced here, because by the dish stage the relink passes will have done
  // so on the server.
  std::vector<MenuCategoryModel> filing = plan.categoriesToWrite;
  for (const auto& kept : plan.keptCategories)
    filing.push_back(kept.withChoiceIds(relinkedIds(kept.choiceIds, replacing)));
  LinkedCategories plannedCategories = LinkedCategories::planned(filing);
  for (const auto& dish : plan.dishesToWrite)
    writeDish(dry, menuItemsRef.doc(dish.id), dish, plannedCategories, plannedChoices);
}

// Counts the copied dishes whose category isn't in the copy. With categories a and b and dishes
// under a, b and x the result is 1, and restorePlan then demands a category name.
std::size_t restoreQuestions(const MenuCopy& copy) {
  std::unordered_set<std::string> own;
  for (const auto& category : copy.categories) own.insert(category.id);
  std::size_t count = 0;
  for (const auto& dish : copy.dishes)
    if (!own.contains(dish.categoryId)) ++count;
  return count;
}

// Works only on the lists it is given and neither reads nor writes documents, so the plan can be
// tried out before anything is changed.
MenuRestorePlan restorePlan(const MenuCopy& copy, const std::vector<MenuCategoryModel>& categories,
                            const std::vector<MenuChoice>& choices, const std::vector<MenuItemModel>& dishes,
                            const std::optional<std::string>& fileUncategorisedUnder) {
  MenuRestorePlan plan;
  // No name given and a name that cleans to nothing end up the same: empty, and so no target
  // category below.
  const std::string cleaned = fileUncategorisedUnder ? cleanCategoryName(*fileUncategorisedUnder) : std::string();
  if (restoreQuestions(copy) > 0 && cleaned.empty())
    throw ArgumentError(
        "a copy with dishes under no category of its own is restored with a category to file them under "
        "(restoreQuestions)");

  plan.categoryReplacements = replacementsByName(categories, copy.categories);
  plan.choiceReplacements = replacementsByName(choices, copy.choices);
  const auto replacedCategories = oldIdsOf(plan.categoryReplacements);
  std::unordered_set<std::string> copyCategoryIds;
  for (const auto& category : copy.categories) copyCategoryIds.insert(category.id);
  // A current category stays when it is neither replaced by name nor overwritten by a copied
  // category with the same id.
  for (const auto& category : categories)
    if (!replacedCategories.contains(category.id) && !copyCategoryIds.contains(category.id))
      plan.keptCategories.push_back(category);

  plan.categoriesToWrite = copy.categories;
  std::optional<std::string> target;
  if (!cleaned.empty()) {
    const auto candidates = joinedLists(plan.categoriesToWrite, plan.keptCategories);
    // An existing name wins over making a category, whether it comes from the copy or from the
    // categories that stay.
    if (auto named = categoryNamed(candidates, cleaned)) {
      target = named->id;
    } else {
      // The id is built from the copy's id, so another restore of the same copy arrives at the
      // same document id instead of a new one.
      const MenuCategoryModel made{"category_restore_" + copy.summary.id, cleaned, nextCategoryColour(candidates),
                                   nextCategoryPosition(candidates), {}};
      target = made.id;
      plan.categoriesToWrite.push_back(made);
    }
  }
  plan.dishesToWrite.reserve(copy.dishes.size());
  // Only a dish whose category isn't in the copy is filed under the target; the others keep
  // theirs, even when a target was given.
  for (const auto& dish : copy.dishes)
    plan.dishesToWrite.push_back(target && !copyCategoryIds.contains(dish.categoryId) ? dish.withCategoryId(*target)
                                                                                      : dish);
  plan.choicesToWrite = copy.choices;

  std::unordered_map<std::string, std::string> writtenNames, currentNames;
  for (const auto& category : plan.categoriesToWrite) writtenNames.emplace(category.id, category.name);
  for (const auto& category : categories) currentNames.emplace(category.id, category.name);
  // Current dishes are matched in two ways. One with the id of a written dish is overwritten in
  // place and must not be deleted. One with another id but the same category and name key is
  // replaced: current d5 and copied d9 with equal keys put d5 in dishesToDelete.
  std::unordered_set<std::string> writtenIds, writtenKeys;
  for (const auto& dish : plan.dishesToWrite) {
    writtenIds.insert(dish.id);
    std::string key = menuDishKeyOf(categoryNameIn(writtenNames, dish.categoryId), dish.name);
    if (!key.empty()) writtenKeys.insert(std::move(key));
  }
  // A dish without a name has no key and replaces nothing.
  for (const auto& dish : dishes) {
    if (writtenIds.contains(dish.id)) continue;
    const std::string key = menuDishKeyOf(categoryNameIn(currentNames, dish.categoryId), dish.name);
    if (!key.empty() && writtenKeys.contains(key)) plan.dishesToDelete.push_back(dish.id);
  }
  return plan;
}

// Plans and rehearses the restore before returning the task. This isn't a coroutine, so errors
// from requireBusiness, restorePlan or the dry run are thrown by the call itself, while no
// document has been changed.
QCoro::Task<void> MenuCopyStore::restore(MenuCopy copy, std::vector<MenuCategoryModel> categories,
                                         std::vector<MenuChoice> choices, std::vector<MenuItemModel> dishes,
                                         std::optional<std::string> fileUncategorisedUnder) const {
  requireBusiness();
  auto work = std::make_shared<RestoreWork>();
  work->plan = restorePlan(copy, categories, choices, dishes, fileUncategorisedUnder);
  work->chunkIds = copy.chunkIds;
  work->replacedChoiceIds = oldIdsOf(work->plan.choiceReplacements);
  work->replacedCategoryIds = oldIdsOf(work->plan.categoryReplacements);
  // Deletions are queued ahead of the puts and the pieces keep that order, so a replaced dish
  // never goes in a later transaction than its replacement.
  for (const auto& id : work->plan.dishesToDelete) work->dishSteps.push_back(RestoreDishStep{id, std::nullopt});
  for (const auto& dish : work->plan.dishesToWrite) work->dishSteps.push_back(RestoreDishStep{{}, dish});

  const cloud::FirestoreBusinessPaths paths(client_);
  const RestoreRefs refs{paths.categories(businessId_),
                         paths.menuItems(businessId_),
                         paths.choices(businessId_),
                         paths.menuCopyChunks(businessId_, copy.summary.id),
                         paths.menuNames(businessId_),
                         paths.menuCopy(businessId_, copy.summary.id)};
  dryRunRestore(work->plan, categories, choices, refs.categories, refs.choices, refs.menuItems, refs.names);
  // The writer, serverDoc and references become the coroutine's own parameters, and `work` turns
  // into a pointer to const. It is moved, so it has to be used for the dry run first.
  return restoreRun(writer_, serverDoc_, refs, std::move(work));
}

}  // namespace quorvel

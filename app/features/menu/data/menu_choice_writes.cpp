// The repository's choice writes: saving a choice (pruning the own prices of answers it lost)
// and deleting one after taking it off every category and dish. Bodies read everything first.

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
#include "features/menu/models/menu_rules.h"

#include <algorithm>
#include <map>
#include <set>

namespace quorvel {
namespace {

// Carries out changes to a menu choice that reach into other documents: saving it, switching it on
// or off for categories and dishes, and deleting it. The repository methods at the end collect the
// references and hand a body to the writer, which gives it a SetUpWrite to read and write through.
// The bodies gather ids by query, read those documents, and write last, because Firestore refuses
// a read after a write in a transaction. A save or a usage change is one transaction, while a
// deletion repeats bounded passes until one finds no link left.
struct ChoiceRefs {
  cloud::CollectionReference categories, menuItems, choices;
  cloud::DocumentReference names;
};

// Gives nullopt both for a document that isn't there and for one whose parse yields nothing. To
// saveChoiceBody either means no earlier name and no earlier answers; it tells a missing document
// by `exists`.
std::optional<MenuChoice> storedChoiceOf(const std::string& id, const StoredDocument& document) {
  if (!document.exists || !document.data) return std::nullopt;
  auto parsed = cloud::parseEach({cloud::DocumentEntry{*document.data, id}},
                                 [](const std::string&, const cloud::ValueMap& data) { return MenuChoice::fromMap(data); },
                                 "menu choices");
  if (parsed.empty()) return std::nullopt;
  return std::move(parsed.front());
}

// Whether the stored dish holds an own price for one of `answers` of the choice.
bool pricesAnswerOf(const cloud::ValueMap& dish, const std::string& choiceId, const std::set<std::string>& answers) {
  // Walks the raw map by choicePrices, choice id and answer id, so a dish needn't parse to be
  // found. A level that is missing or isn't a map ends as null and so as false.
  const cloud::Value* prices = dish.find("choicePrices");
  const cloud::ValueMap* byChoice = prices ? prices->mapOrNull() : nullptr;
  const cloud::Value* entry = byChoice ? byChoice->find(choiceId) : nullptr;
  const cloud::ValueMap* byAnswer = entry ? entry->mapOrNull() : nullptr;
  if (!byAnswer) return false;
  for (const auto& answer : *byAnswer)
    if (answers.contains(answer.key)) return true;
  return false;
}

QCoro::Task<void> saveChoiceBody(SetUpWrite& write, ChoiceRefs refs, MenuChoice choice, bool isNew) {
  const auto document = refs.choices.doc(choice.id);
  auto readingNames = MenuNames::read(write, refs.names);
  auto readingChoice = write.read(document);
  MenuNames names = co_await readingNames;
  const StoredDocument storedDocument = co_await readingChoice;
  // Only an edit insists on a stored document. Without this, saving a choice that was deleted
  // meanwhile would bring it back.
  if (!isNew && !storedDocument.exists) throw FriendlyMessageException("That choice no longer exists. Try again.");
  const std::optional<MenuChoice> stored = storedChoiceOf(choice.id, storedDocument);

  // Answers are compared by id after cleanChoice, so one that the cleaning drops counts as removed
  // too. Stored a, b, c against cleaned a, c gives removed {b}; an answer renamed under the same
  // id keeps its prices.
  std::set<std::string> kept;
  for (const auto& answer : cleanChoice(choice).answers) kept.insert(answer.id);
  std::set<std::string> removed;
  if (stored)
    for (const auto& answer : stored->answers)
      if (!kept.contains(answer.id)) removed.insert(answer.id);

  std::vector<std::string> pricedIds;
  // The whole dish collection is scanned only when an answer went away. An edit that just adds or
  // renames answers leaves pricedIds empty, and no dish is read or written.
  if (!removed.empty()) {
    auto query = write.queryAll(refs.menuItems);
    const QueriedDocuments rows = co_await query;
    for (const auto& [data, id] : rows)
      if (pricesAnswerOf(data, choice.id, removed)) pricedIds.push_back(id);
  }
  auto readingDishes = menu_reads::readAll(write, refs.menuItems, pricedIds);
  auto readingOthers = menu_reads::serverChoices(write, refs.choices);
  const auto dishes = co_await readingDishes;
  const std::vector<MenuChoice> others = co_await readingOthers;

  writeChoice(write, document, choice, names, ChoiceNameKeys(others),
              stored ? std::optional<std::string>(stored->name) : std::nullopt);
  const std::string choiceId = choice.id;
  for (const auto& [dishId, dishDocument] : dishes) {
    const auto dish = MenuFirestoreRepository::dishFrom(dishId, dishDocument);
    if (!dish) continue;
    // prunedChoicePrices takes the choice ids that may keep prices. Listing each priced choice of
    // the dish means none falls out as a whole, and the callback alone decides.
    std::vector<std::string> priced;
    for (const auto& [pricedChoice, answers] : dish->choicePrices) priced.push_back(pricedChoice);
    // The callback gives the surviving answer ids for this choice and nullopt, meaning no limit,
    // for another one. With answer b removed, own prices {a: 1, b: 2} shrink to {a: 1}.
    const ChoicePrices prices = prunedChoicePrices(
        dish->choicePrices, priced, [&kept, &choiceId](const std::string& id) -> std::optional<std::set<std::string>> {
          if (id == choiceId) return kept;
          return std::nullopt;
        });
    write.change(refs.menuItems.doc(dishId), cloud::ValueMap{{"choicePrices", choicePricesToMap(prices)}});
  }
}

// The check that saveChoice hands to saveSettling beside the body: it reads the document through
// serverDoc, outside the transaction, and compares it with the choice meant to be written.
QCoro::Task<bool> choiceInPlace(MenuFirestoreRepository::ServerDoc serverDoc, cloud::DocumentReference document,
                                MenuChoice choice) {
  auto reading = serverDoc(std::move(document));
  const auto stored = co_await reading;
  co_return choiceStoredAsWritten(stored, choice);
}

// One pass; none once the choice was found used nowhere (and removed).
QCoro::Task<std::optional<ChoiceDeleteCounts>> deleteChoicePass(SetUpWrite& write, ChoiceRefs refs, std::string id) {
  auto readingChoice = write.read(refs.choices.doc(id));
  auto queryingCategories = write.queryContaining(refs.categories, "choiceIds", cloud::Value(id));
  auto queryingDishes = write.queryAll(refs.menuItems);
  const StoredDocument choiceDocument = co_await readingChoice;
  const QueriedDocuments listingRows = co_await queryingCategories;
  const QueriedDocuments dishRows = co_await queryingDishes;

  // At most 400 listing categories a pass, then dishes up to 400 minus that.
  std::vector<std::string> listing;
  // Categories fill the pass first and dishes take what is left. With 150 categories and 300
  // dishes, the first pass handles 150 and 250, the second the other 50 dishes, and the third
  // finds nothing and removes the choice.
  for (const auto& row : listingRows)
    if (listing.size() < kMenuChunk) listing.push_back(row.second);
  std::vector<std::string> mentioning;
  for (const auto& [data, dishId] : dishRows)
    if (listing.size() + mentioning.size() < kMenuChunk && dishMentionsChoice(data, id)) mentioning.push_back(dishId);
  // The choice goes only in a pass whose own queries found no link, so the document outlives the
  // links to it. The nullopt ends the loop in deleteChoiceRun, even when the document was already
  // gone.
  if (listing.empty() && mentioning.empty()) {
    if (choiceDocument.exists) write.remove(refs.choices.doc(id));
    co_return std::nullopt;
  }

  auto readingCategories = LinkedCategories::read(write, refs.categories, listing);
  auto readingDishes = menu_reads::readAll(write, refs.menuItems, mentioning);
  LinkedCategories categories = co_await readingCategories;
  const auto dishes = co_await readingDishes;
  LinkedChoices linksNothing(std::nullopt, {});
  for (const auto& categoryId : listing) {
    // A listing category that can't be read is refused: skipping it would leave the passes
    // finding it again and again.
    const MenuCategoryModel stored = categories.readable(categoryId);
    std::vector<std::string> choiceIds;
    for (const auto& choiceId : stored.choiceIds)
      if (choiceId != id) choiceIds.push_back(choiceId);
    MenuNames untouched = MenuNames::none();
    writeCategory(write, refs.categories.doc(categoryId), stored.withChoiceIds(choiceIds), linksNothing, untouched,
                  stored.name, {}, stored.choiceIds);
  }
  for (const auto& [dishId, document] : dishes) {
    const auto dish = MenuFirestoreRepository::dishFrom(dishId, document);
    if (!dish)
      throw FriendlyMessageException("A dish could not be read (" + dishId +
                                     "). Fix or delete it, then delete the choice again.");
    std::vector<std::string> choiceIds;
    for (const auto& choiceId : dish->choiceIds)
      if (choiceId != id) choiceIds.push_back(choiceId);
    // Own prices go together with the link. Erasing a key that isn't there does nothing, so a dish
    // without prices takes the same path.
    ChoicePrices prices = dish->choicePrices;
    prices.erase(id);
    writeDishChoices(write, refs.menuItems.doc(dishId), *dish, choiceIds, prices, linksNothing);
  }
  co_return ChoiceDeleteCounts{std::int64_t(listing.size()), std::int64_t(mentioning.size())};
}

// A free coroutine that holds the writer by shared_ptr and the references by value, so it doesn't
// need the repository to live until the last pass. Passes are separate transactions: if one
// throws, what earlier ones unlinked stays unlinked, and deleting again carries on from there.
QCoro::Task<ChoiceDeleteCounts> deleteChoiceRun(std::shared_ptr<OnlineWriter> writer, ChoiceRefs refs, std::string id) {
  ChoiceDeleteCounts total;
  for (;;) {
    auto pass = writer->save([refs, id](SetUpWrite& write) { return deleteChoicePass(write, refs, id); });
    const std::optional<ChoiceDeleteCounts> counts = co_await pass;
    if (!counts) co_return total;
    total.categories += counts->categories;
    total.dishes += counts->dishes;
  }
}

constexpr const char* kTooManyForUsage = "Choose up to 499 dishes at a time.";

bool holds(const std::vector<std::string>& ids, const std::string& id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// `first` is a copy, extended and then stripped of repeats: [a, b] and [b, c] give [a, b, c].
std::vector<std::string> joined(std::vector<std::string> first, const std::vector<std::string>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return menu_reads::withoutRepeats(first);
}

struct UsageSets {
  std::vector<std::string> categoriesOn, dishesOn, categoriesOff, dishesOff;
};

// A category as it will be: the choice appended when it is put on and missing, else taken off
// when it is taken off.
std::optional<MenuCategoryModel> categoryAfter(const std::optional<MenuCategoryModel>& category,
                                               const std::string& choiceId, const UsageSets& sets) {
  if (!category) return std::nullopt;
  if (holds(sets.categoriesOn, category->id)) {
    if (holds(category->choiceIds, choiceId)) return category;
    std::vector<std::string> ids = category->choiceIds;
    ids.push_back(choiceId);
    return category->withChoiceIds(std::move(ids));
  }
  if (holds(sets.categoriesOff, category->id)) {
    std::vector<std::string> ids;
    for (const auto& id : category->choiceIds)
      if (id != choiceId) ids.push_back(id);
    return category->withChoiceIds(std::move(ids));
  }
  return category;
}

// Applies the change and counts the dishes that start or stop asking the choice, through their
// category or their own list. The reads come in rounds because each needs ids from an earlier one:
// touched categories, dishes filed under them, dishes named directly, then the remaining
// categories of those dishes.
QCoro::Task<ChoiceUsageCounts> usageBody(SetUpWrite& write, ChoiceRefs refs, std::string choiceId, UsageSets sets) {
  const std::vector<std::string> touched = joined(sets.categoriesOn, sets.categoriesOff);
  auto readingTouched = LinkedCategories::read(write, refs.categories, touched);
  LinkedCategories touchedCategories = co_await readingTouched;

  // `order` keeps the sequence in which dishes were first met, which the map, sorted by id, would
  // lose.
  std::vector<std::string> order;
  std::map<std::string, StoredDocument> filed;
  for (const auto& categoryId : touched) {
    auto reading = menu_reads::filedUnder(write, refs.menuItems, categoryId, std::nullopt);
    const FiledDishes dishes = co_await reading;
    for (const auto& [dishId, document] : dishes.dishes) {
      if (!filed.contains(dishId)) order.push_back(dishId);
      filed[dishId] = document;
    }
  }
  // A dish named directly may also be filed under a touched category. Leaving it out here keeps it
  // from being counted and written twice.
  std::vector<std::string> named;
  for (const auto& dishId : joined(sets.dishesOn, sets.dishesOff))
    if (!filed.contains(dishId)) named.push_back(dishId);
  auto readingNamed = menu_reads::readAll(write, refs.menuItems, named);
  const auto namedDocuments = co_await readingNamed;

  std::vector<MenuItemModel> concerned;
  for (const auto& dishId : order)
    if (auto dish = MenuFirestoreRepository::dishFrom(dishId, filed.at(dishId))) concerned.push_back(std::move(*dish));
  for (const auto& [dishId, document] : namedDocuments)
    if (auto dish = MenuFirestoreRepository::dishFrom(dishId, document)) concerned.push_back(std::move(*dish));

  // A named dish may sit in a category that isn't changing, which is still needed to tell whether
  // the dish asks the choice through it.
  std::vector<std::string> otherCategoryIds;
  for (const auto& dish : concerned)
    if (!holds(touched, dish.categoryId)) otherCategoryIds.push_back(dish.categoryId);
  auto readingOthers = LinkedCategories::read(write, refs.categories, otherCategoryIds);
  auto readingChoice = LinkedChoices::read(write, refs.choices, {choiceId});
  const LinkedCategories otherCategories = co_await readingOthers;
  LinkedChoices choices = co_await readingChoice;
  const LinkedCategories categories = LinkedCategories::both(touchedCategories, otherCategories);
  // Demanded only when something is put on; a change that just takes the choice off goes through
  // without it.
  if (!sets.categoriesOn.empty() || !sets.dishesOn.empty()) choices.require({choiceId});
  // The dishes under the touched categories are known only now, so the limit is applied again. One
  // category with 498 dishes passes at 499, with 499 dishes it is refused. Dishes that turn out
  // unchanged count too.
  if (touched.size() + concerned.size() > 499) throw FriendlyMessageException(kTooManyForUsage);

  for (const auto& categoryId : touched) {
    const std::optional<MenuCategoryModel> stored = categories.readableIfThere(categoryId);
    if (!stored) continue;
    const std::optional<MenuCategoryModel> updated = categoryAfter(stored, choiceId, sets);
    if (*updated == *stored) continue;
    MenuNames untouched = MenuNames::none();
    writeCategory(write, refs.categories.doc(categoryId), *updated, choices, untouched, stored->name, {},
                  stored->choiceIds);
  }
  ChoiceUsageCounts counts;
  const auto everyAnswerKept = [](const std::string&) -> std::optional<std::set<std::string>> { return std::nullopt; };
  for (const auto& dish : concerned) {
    const std::optional<MenuCategoryModel> category = categories.readableIfThere(dish.categoryId);
    const auto asked = [&](const MenuItemModel& d, const std::optional<MenuCategoryModel>& c) {
      return holds(dishChoiceIds(d, c ? &*c : nullptr), choiceId);
    };
    // Compares the dish under its present category with the changed dish under the changed one. A
    // dish that already asks the choice through its category and now also lists it itself is
    // written but not counted as added.
    const bool before = asked(dish, category);
    std::vector<std::string> own = dish.choiceIds;
    if (holds(sets.dishesOn, dish.id) && !holds(own, choiceId)) own.push_back(choiceId);
    if (holds(sets.dishesOff, dish.id)) std::erase(own, choiceId);
    const MenuItemModel changed = dish.withChoiceIds(own);
    const std::optional<MenuCategoryModel> categoryLater = categoryAfter(category, choiceId, sets);
    const bool after = asked(changed, categoryLater);
    // Drops own prices of choices the dish no longer asks in either way, and leaves the answers
    // within the remaining choices alone.
    const ChoicePrices prices = prunedChoicePrices(
        dish.choicePrices, dishChoiceIds(changed, categoryLater ? &*categoryLater : nullptr), everyAnswerKept);
    if (!before && after) ++counts.added;
    if (before && !after) ++counts.removed;
    // `own` starts as the stored list and is only appended to or erased from, so equal length with
    // each id found in the old list means it is unchanged.
    const bool sameIds = own.size() == dish.choiceIds.size() &&
                         std::all_of(own.begin(), own.end(), [&](const std::string& id) { return holds(dish.choiceIds, id); });
    if (sameIds && sameChoicePrices(prices, dish.choicePrices)) continue;
    writeDishChoices(write, refs.menuItems.doc(dish.id), dish, own, prices, choices);
  }
  co_return counts;
}

}  // namespace

// Switches the choice on and off in one transaction. This isn't a coroutine, so too long a request
// throws from the call itself, before a task exists.
QCoro::Task<ChoiceUsageCounts> MenuFirestoreRepository::setChoiceUsage(std::string choiceId,
                                                                        std::vector<std::string> categoriesOn,
                                                                        std::vector<std::string> dishesOn,
                                                                        std::vector<std::string> categoriesOff,
                                                                        std::vector<std::string> dishesOff) const {
  // An id in two sets counts twice.
  if (categoriesOn.size() + dishesOn.size() + categoriesOff.size() + dishesOff.size() > 499)
    throw FriendlyMessageException(kTooManyForUsage);
  const ChoiceRefs refs{categoriesRef_, menuItemsRef_, choicesRef_, namesRef_};
  UsageSets sets{std::move(categoriesOn), std::move(dishesOn), std::move(categoriesOff), std::move(dishesOff)};
  return writer_->save([refs, choiceId, sets](SetUpWrite& write) { return usageBody(write, refs, choiceId, sets); });
}

// Body and check each capture their own copy of the choice, so neither depends on this method's
// arguments once it has returned.
QCoro::Task<void> MenuFirestoreRepository::saveChoice(MenuChoice choice, bool isNew) const {
  const ChoiceRefs refs{categoriesRef_, menuItemsRef_, choicesRef_, namesRef_};
  auto document = choicesRef_.doc(choice.id);
  return writer_->saveSettling(
      [refs, choice, isNew](SetUpWrite& write) { return saveChoiceBody(write, refs, choice, isNew); },
      [serverDoc = serverDoc_, document, choice] { return choiceInPlace(serverDoc, document, choice); });
}

QCoro::Task<ChoiceDeleteCounts> MenuFirestoreRepository::deleteChoice(std::string id) const {
  return deleteChoiceRun(writer_, ChoiceRefs{categoriesRef_, menuItemsRef_, choicesRef_, namesRef_}, std::move(id));
}

}  // namespace quorvel

// The notifiers' writes: each call checks first and throws its refusal itself, before the save
// registry is touched; the cloud write then runs through the registry.

#include "core/errors/exceptions.h"
#include "features/menu/models/menu_ids.h"
#include "features/menu/models/menu_name_key.h"
#include "features/menu/models/menu_rules.h"
#include "features/menu/providers/menu_notifiers.h"

#include <algorithm>
#include <set>

namespace quorvel {
namespace {

// A finished task for a write with nothing to do. The callers are plain functions without
// co_await, so their checks run at the call, and they need a ready task to return.
QCoro::Task<void> nothingToWrite() { co_return; }

// Appends each text as its own entry, in the order given, so the same ids in another order make a
// different change.
void addTexts(MenuSaveChange& change, const std::vector<std::string>& texts) {
  for (const auto& text : texts) change.emplace_back(text);
}

}  // namespace

QCoro::Task<void> MenuNotifier::saveItem(MenuItemModel dish) {
  ensureEditable();
  requireDishCategory(dish);
  requireDishChoiceIds(dish.name, dish.choiceIds);
  // Copies the shared pointer: a rebuild for another restaurant replaces the notifier's
  // repository, while this save keeps the one it was asked for.
  auto repository = this->repository();
  // deleteItem builds the same key, so a save and a delete of one dish meet in the registry; the
  // first word of the change tells them apart.
  std::string key = "item:" + dish.id;
  MenuSaveChange change{std::string("save"), dish};
  return once<void>(std::move(key), std::move(change),
                    [repository, dish] { return repository->saveMenuItem(dish); });
}

QCoro::Task<void> MenuNotifier::deleteItem(std::string id) {
  ensureEditable();
  auto repository = this->repository();
  return once<void>("item:" + id, {std::string("delete")}, [repository, id] { return repository->deleteMenuItem(id); });
}

QCoro::Task<void> MenuNotifier::deleteCategory(std::string categoryId, std::optional<std::string> target) {
  ensureEditable();
  // A missing target and a blank one both become the empty string, so the checks below handle one
  // case instead of two.
  const std::string trimmed = target ? trimmedName(*target) : std::string();
  // Throws while the dishes are loading or failed, so a category is not deleted before it is known
  // whether it holds any.
  const List dishes = known();
  const bool holdsDishes = std::any_of(dishes.begin(), dishes.end(),
                                       [&](const MenuItemModel& dish) { return dish.categoryId == categoryId; });
  // With a dish in c1, no target, " " and "c1" are refused, while " c2 " goes on as "c2". A
  // category without known dishes needs no target.
  if (holdsDishes && (trimmed.empty() || trimmed == categoryId))
    throw FriendlyMessageException("Choose the category to move its dishes to.");
  auto repository = this->repository();
  std::optional<std::string> to = trimmed.empty() ? std::nullopt : std::optional<std::string>(trimmed);
  return once<void>("category:" + categoryId, {std::string("delete"), trimmed},
                    [repository, categoryId, to] { return repository->deleteCategory(categoryId, to); });
}

QCoro::Task<void> MenuNotifier::assignItemsToCategory(std::vector<std::string> ids, std::string categoryId) {
  ensureEditable();
  requireCategoryId(categoryId);
  // Asking for a, b, b and x, where a is already in the category and x is no known dish, leaves
  // just b to move. The set absorbs the repeat, and the loop over the known list drops x.
  const std::set<std::string> asked(ids.begin(), ids.end());
  std::vector<std::string> moving;
  for (const auto& dish : known())
    if (asked.contains(dish.id) && dish.categoryId != categoryId) moving.push_back(dish.id);
  if (moving.empty()) return nothingToWrite();
  MenuSaveChange change{std::string("move"), categoryId};
  addTexts(change, moving);
  auto repository = this->repository();
  return once<void>("move:" + categoryId, std::move(change),
                    [repository, moving, categoryId] { return repository->moveMenuItems(moving, categoryId); });
}

namespace {

// The parameters are taken by value because they must live in the coroutine across both awaits. If
// the copy throws, its co_await rethrows here and the delete below is not reached.
QCoro::Task<void> copyThenDeleteMenu(std::shared_ptr<MenuFirestoreRepository> repository, MenuCopySaver saveCopy,
                                     std::vector<MenuItemModel> dishes, std::vector<MenuCategoryModel> categories,
                                     std::vector<MenuChoice> choices) {
  std::vector<std::string> dishIds, choiceIds, categoryIds;
  // The ids are collected before the lists are moved into saveCopy; read afterwards, the lists
  // could be empty. They name the same entries the copy receives.
  for (const auto& dish : dishes) dishIds.push_back(dish.id);
  for (const auto& choice : choices) choiceIds.push_back(choice.id);
  for (const auto& category : categories) categoryIds.push_back(category.id);
  auto copying = saveCopy(std::move(dishes), std::move(categories), std::move(choices));
  co_await copying;
  auto deleting = repository->deleteEntireMenu(std::move(dishIds), std::move(choiceIds), std::move(categoryIds));
  co_await deleting;
}

}  // namespace

// All three lists must be known, so one still loading refuses the whole call instead of leaving a
// gap in the copy. The notifiers are used only before the task is returned; the lambda holds their
// lists, not references to them.
QCoro::Task<void> MenuNotifier::deleteEntireMenu(const MenuCategoryNotifier& categoryNotifier,
                                                 const MenuChoiceNotifier& choiceNotifier, MenuCopySaver saveCopy) {
  ensureEditable();
  const List dishes = known();
  const auto choices = choiceNotifier.known();
  const auto categories = categoryNotifier.known();
  auto repository = this->repository();
  // Key and change are fixed texts without the lists, so a second call looks the same even if the
  // menu has changed since the first.
  return once<void>("delete entire menu", {std::string("delete entire menu")},
                    [repository, saveCopy, dishes, categories, choices] {
                      return copyThenDeleteMenu(repository, saveCopy,
                                                std::vector<MenuItemModel>(dishes.begin(), dishes.end()),
                                                std::vector<MenuCategoryModel>(categories.begin(), categories.end()),
                                                std::vector<MenuChoice>(choices.begin(), choices.end()));
                    });
}

// A blank or taken name is reported even when offline or in training mode. The taken check needs
// the known list, so while that loads its refusal comes before the guard's.
QCoro::Task<std::string> MenuCategoryNotifier::createCategory(std::string name) {
  const std::string cleaned = cleanCategoryName(name);
  if (cleaned.empty()) throw FriendlyMessageException("Enter a category name.");
  if (auto existing = named(cleaned)) throw FriendlyMessageException(categoryExistsMessage(existing->name));
  ensureEditable();
  const std::string id = newCategoryId();
  auto repository = this->repository();
  // The key uses the name, because each call makes its own id and two quick creates of one name
  // would otherwise get different keys. The id stays out of the change for the same reason.
  return once<std::string>("category:" + menuNameKey(cleaned), {std::string("create"), cleaned},
                           [repository, cleaned, id] { return repository->createCategory(cleaned, id); });
}

QCoro::Task<void> MenuCategoryNotifier::saveCategory(std::string id, std::vector<std::string> choicesOn,
                                                     std::optional<std::uint32_t> color,
                                                     std::optional<std::string> name,
                                                     std::vector<std::string> choicesOff) {
  ensureEditable();
  // Stays empty when no name is given, which is passed on as no new name. In that case known() is
  // not called, so colour and choices can be saved while the list is still loading.
  std::optional<std::string> cleaned;
  if (name) {
    cleaned = cleanCategoryName(*name);
    if (cleaned->empty()) throw FriendlyMessageException("Enter a category name.");
    if (categoryNamed(known(), *cleaned, id))
      throw FriendlyMessageException(
          "That category name already exists. To merge, delete this category and move its dishes there.");
  }
  // The entries are positional: name, colour, then the two id lists. An absent name or colour
  // leaves an empty value in its place. The bars keep the lists apart: choices a on and b off give
  // "a | b", while both on give "a b |".
  MenuSaveChange change{std::string("save")};
  change.push_back(cleaned ? MenuSaveValue(*cleaned) : MenuSaveValue());
  // The wider signed type holds every 32-bit colour unchanged, and colour 0 stays distinct from no
  // colour.
  change.push_back(color ? MenuSaveValue(std::int64_t(*color)) : MenuSaveValue());
  change.emplace_back(std::string("|"));
  addTexts(change, choicesOn);
  change.emplace_back(std::string("|"));
  addTexts(change, choicesOff);
  auto repository = this->repository();
  return once<void>("category:" + id, std::move(change), [repository, id, choicesOn, color, cleaned, choicesOff] {
    return repository->saveCategory(id, choicesOn, color, cleaned, choicesOff);
  });
}

// The ids go on as given, without a check against the known list. One key serves every order, and
// the sequence of ids is what distinguishes two changes.
QCoro::Task<void> MenuCategoryNotifier::reorderCategories(std::vector<std::string> ids) {
  ensureEditable();
  MenuSaveChange change{std::string("order")};
  addTexts(change, ids);
  auto repository = this->repository();
  return once<void>("category order", std::move(change),
                    [repository, ids] { return repository->reorderCategories(ids); });
}

QCoro::Task<void> MenuChoiceNotifier::saveChoice(MenuChoice choice) {
  ensureEditable();
  // One copy of the list serves both the new-or-existing test and the rules, so the two can't
  // disagree. The answer is fixed at the call, not when the write runs.
  const List known = this->known();
  const bool isNew = std::none_of(known.begin(), known.end(), [&](const MenuChoice& c) { return c.id == choice.id; });
  requireChoice(choice, known);
  auto repository = this->repository();
  return once<void>("choice:" + choice.id, {std::string("save"), choice},
                    [repository, choice, isNew] { return repository->saveChoice(choice, isNew); });
}

QCoro::Task<ChoiceUsageCounts> MenuChoiceNotifier::setChoiceUsage(std::string choiceId,
                                                                    std::vector<std::string> categoriesOn,
                                                                    std::vector<std::string> dishesOn,
                                                                    std::vector<std::string> categoriesOff,
                                                                    std::vector<std::string> dishesOff) {
  ensureEditable();
  // The four lists count together, and an id in two of them counts twice: 200 + 200 + 99 + 0 = 499
  // passes, one more is refused.
  if (categoriesOn.size() + dishesOn.size() + categoriesOff.size() + dishesOff.size() > 499)
    throw FriendlyMessageException("Choose up to 499 dishes at a time.");
  // Dishes come before categories here, the reverse of the repository's arguments. The bars mark
  // where each list ends, even an empty one.
  MenuSaveChange change{std::string("usage")};
  addTexts(change, dishesOn);
  change.emplace_back(std::string("|"));
  addTexts(change, dishesOff);
  change.emplace_back(std::string("|"));
  addTexts(change, categoriesOn);
  change.emplace_back(std::string("|"));
  addTexts(change, categoriesOff);
  auto repository = this->repository();
  return once<ChoiceUsageCounts>("choice:" + choiceId, std::move(change),
                                 [repository, choiceId, categoriesOn, dishesOn, categoriesOff, dishesOff] {
                                   return repository->setChoiceUsage(choiceId, categoriesOn, dishesOn, categoriesOff,
                                                                     dishesOff);
                                 });
}

// Needs no known list, unlike deleting a category: the counts come from the repository's own
// result. The key is shared with saveChoice and setChoiceUsage for the same choice.
QCoro::Task<ChoiceDeleteCounts> MenuChoiceNotifier::deleteChoice(std::string id) {
  ensureEditable();
  auto repository = this->repository();
  return once<ChoiceDeleteCounts>("choice:" + id, {std::string("delete")},
                                  [repository, id] { return repository->deleteChoice(id); });
}

}  // namespace quorvel

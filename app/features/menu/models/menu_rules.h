#pragma once

// The rules every saved choice, category and dish satisfies, with the texts staff see. Pure
// functions: the editors, the notifiers and the guarded writes run the same ones. A "problem" is
// a text or none; a "require" throws FriendlyMessageException with the text.

#include "features/menu/models/menu_category_model.h"
#include "features/menu/models/menu_choice.h"
#include "features/menu/models/menu_item_model.h"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quorvel {

using Problem = std::optional<std::string>;

// ---- choices

// The answers with a non-blank name, in order, each name trimmed.
std::vector<ChoiceAnswer> namedAnswers(const std::vector<ChoiceAnswer>& answers);
// Name trimmed, named answers only, the limit only on an upTo choice, and a default only on the
// first default answer of a "one" choice.
MenuChoice cleanChoice(const MenuChoice& choice);
Problem choiceNameMissing(std::string_view name);
Problem answersMissing(const std::vector<ChoiceAnswer>& answers);
Problem duplicateChoiceName(const std::vector<MenuChoice>& otherChoices, std::string_view id, std::string_view name);
// The name keys of a list of choices, made once: a batch (a restore, an import) checks each of its
// choices against the same list, and making every key again for each would be quadratic.
class ChoiceNameKeys {
 public:
  explicit ChoiceNameKeys(const std::vector<MenuChoice>& choices);
  // Whether a choice other than `id` has the name key `key`.
  bool takenByOther(const std::string& key, std::string_view id) const;

 private:
  std::unordered_multimap<std::string, std::string> idsByKey_;
};
Problem duplicateChoiceName(const ChoiceNameKeys& otherChoices, std::string_view id, std::string_view name);
Problem duplicateAnswerName(const std::vector<ChoiceAnswer>& answers, std::string_view id, std::string_view name);
Problem defaultProblem(const MenuChoice& choice);
Problem choiceProblem(const MenuChoice& choice, const std::vector<MenuChoice>& otherChoices);
Problem choiceProblem(const MenuChoice& choice, const ChoiceNameKeys& otherChoices);
// choiceProblem of the cleaned choice, as "<name>: <problem>" (the problem alone without a name).
void requireChoice(const MenuChoice& choice, const std::vector<MenuChoice>& otherChoices);
void requireChoice(const MenuChoice& choice, const ChoiceNameKeys& otherChoices);

// ---- categories

// Empty for a blank name; else each word capitalised, joined by single spaces.
std::string cleanCategoryName(std::string_view name);
// The first category (other than `categoryId`) whose name has the same key; none for an empty key.
std::optional<MenuCategoryModel> categoryNamed(const std::vector<MenuCategoryModel>& categories,
                                               std::string_view name, std::string_view categoryId = {});
Problem categoryProblem(const MenuCategoryModel& category, const std::vector<MenuCategoryModel>& otherCategories);
void requireCategory(const MenuCategoryModel& category, const std::vector<MenuCategoryModel>& otherCategories);
std::string categoryExistsMessage(std::string_view name);
std::string categoryUnreadableMessage(std::string_view categoryId);
void requireCategoryId(std::string_view categoryId);

// ---- dishes

// A blank name, or one longer than 120 characters (trimmed; stored longer names still read).
Problem dishNameProblem(std::string_view name);

void requireDishCategory(const MenuItemModel& dish);
void requireDishChoiceIds(std::string_view dishName, const std::vector<std::string>& choiceIds);

}  // namespace quorvel

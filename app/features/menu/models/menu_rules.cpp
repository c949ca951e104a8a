/*
 * Checks and cleans choices, categories and dishes before they are saved. The problem functions
 * return the first text that applies, and the require functions throw it, so the order of the
 * checks decides which message staff see. Names are compared through menuNameKey, and a record is
 * told from its rivals by id, so a list may hold the record being checked. Choices are cleaned
 * before requireChoice judges them, while categories and dishes are judged as given.
 */
#include "features/menu/models/menu_rules.h"

#include "core/errors/exceptions.h"
#include "core/format/text_limits.h"
#include "core/format/unicode_white_space.h"
#include "features/menu/models/menu_name_key.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <set>

namespace quorvel {
namespace {

constexpr std::size_t kMaxChoicesAsked = 50;

// Names print on every ticket and bill: a pasted page of text would print in full.
Problem tooLong(std::string_view name, TextLimit limit) {
  // Measured on the trimmed name, so white space around it doesn't count toward the limit.
  if (const auto message = textTooLong(trimmedName(name), limit)) return message->toStdString();
  return std::nullopt;
}

bool hasRepeats(const std::vector<std::string>& ids) {
  // The set drops repeats: a, b, a leaves 2 ids against 3 in the list.
  return std::set<std::string>(ids.begin(), ids.end()).size() != ids.size();
}

// "<name>: <text>", or the text alone when the name is blank.
std::string named(std::string_view name, const std::string& text) {
  const std::string trimmed = trimmedName(name);
  return trimmed.empty() ? text : trimmed + ": " + text;
}

}  // namespace

std::vector<ChoiceAnswer> namedAnswers(const std::vector<ChoiceAnswer>& answers) {
  std::vector<ChoiceAnswer> named;
  for (const auto& answer : answers) {
    std::string name = trimmedName(answer.name);
    if (!name.empty()) named.push_back(answer.withName(std::move(name)));
  }
  return named;
}

MenuChoice cleanChoice(const MenuChoice& choice) {
  MenuChoice clean = choice;
  clean.name = trimmedName(choice.name);
  clean.answers = namedAnswers(choice.answers);
  // A limit left behind by an earlier pick would go into menuChoiceKey and make two otherwise
  // equal choices differ.
  if (clean.pick != ChoicePick::upTo) clean.upTo.reset();
  bool defaultKept = false;
  for (auto& answer : clean.answers.edit()) {
    if (!answer.isDefault) continue;
    // For a "one" choice with defaults on A and B, A is met first and stays, then defaultKept
    // clears B. For the other picks each default is cleared, the first included. Answers without a
    // name are already gone, so a default on a blank answer can't take the place of a named one.
    answer.isDefault = clean.pick == ChoicePick::one && !defaultKept;
    defaultKept = true;
  }
  return clean;
}

Problem choiceNameMissing(std::string_view name) {
  if (isBlankName(name)) return "Enter what the waiter should ask.";
  return std::nullopt;
}

Problem answersMissing(const std::vector<ChoiceAnswer>& answers) {
  for (const auto& answer : answers)
    if (!isBlankName(answer.name)) return std::nullopt;
  return "Add at least one answer.";
}

Problem duplicateChoiceName(const std::vector<MenuChoice>& otherChoices, std::string_view id, std::string_view name) {
  return duplicateChoiceName(ChoiceNameKeys(otherChoices), id, name);
}

ChoiceNameKeys::ChoiceNameKeys(const std::vector<MenuChoice>& choices) {
  idsByKey_.reserve(choices.size());
  // A multimap, because listed choices may share a name already. If c1 and c2 are both "Size", a
  // check for c1 must still find c2, which a map with one id per key could have dropped.
  for (const auto& choice : choices) idsByKey_.emplace(menuNameKey(choice.name), choice.id);
}

bool ChoiceNameKeys::takenByOther(const std::string& key, std::string_view id) const {
  const auto [first, last] = idsByKey_.equal_range(key);
  return std::any_of(first, last, [id](const auto& entry) { return entry.second != id; });
}

Problem duplicateChoiceName(const ChoiceNameKeys& otherChoices, std::string_view id, std::string_view name) {
  const std::string key = menuNameKey(name);
  // Blank names are in the keys too, under the empty key, so the empty check must come first or
  // two unnamed choices would count as duplicates.
  if (key.empty() || !otherChoices.takenByOther(key, id)) return std::nullopt;
  return "A choice with this name already exists.";
}

Problem duplicateAnswerName(const std::vector<ChoiceAnswer>& answers, std::string_view id, std::string_view name) {
  const std::string key = menuNameKey(name);
  if (key.empty()) return std::nullopt;
  // The id test keeps an answer from matching itself when choiceProblem passes the choice's own
  // list.
  for (const auto& other : answers)
    if (other.id != id && menuNameKey(other.name) == key) return "This answer is already in the choice.";
  return std::nullopt;
}

Problem defaultProblem(const MenuChoice& choice) {
  std::size_t defaults = 0;
  for (const auto& answer : choice.answers) defaults += answer.isDefault ? 1 : 0;
  // No default is fine for any pick, and one is fine for a "one" choice. Two defaults are refused
  // even there. After cleanChoice this finds nothing, so it matters to callers that check a choice
  // as edited.
  if (defaults == 0 || (choice.pick == ChoicePick::one && defaults == 1)) return std::nullopt;
  return "Only a \"Just one\" choice has a default.";
}

Problem choiceProblem(const MenuChoice& choice, const std::vector<MenuChoice>& otherChoices) {
  return choiceProblem(choice, ChoiceNameKeys(otherChoices));
}

Problem choiceProblem(const MenuChoice& choice, const ChoiceNameKeys& otherChoices) {
  if (auto problem = choiceNameMissing(choice.name)) return problem;
  if (auto problem = tooLong(choice.name, textLimits::choiceQuestion)) return problem;
  if (auto problem = answersMissing(choice.answers)) return problem;
  for (const auto& answer : choice.answers)
    if (auto problem = tooLong(answer.name, textLimits::choiceAnswer)) return problem;
  // The limit is looked at only for this pick. It must be set before it is read, and 2 is the
  // lowest allowed, as a limit of 1 would be a "one" choice.
  if (choice.pick == ChoicePick::upTo) {
    if (!choice.upTo) return "Choose how many.";
    if (*choice.upTo < 2) return "\"Up to\" must be 2 or more.";
  }
  if (auto problem = duplicateChoiceName(otherChoices, choice.id, choice.name)) return problem;
  for (const auto& answer : choice.answers)
    if (auto problem = duplicateAnswerName(choice.answers, answer.id, answer.name)) return problem;
  return defaultProblem(choice);
}

void requireChoice(const MenuChoice& choice, const std::vector<MenuChoice>& otherChoices) {
  requireChoice(choice, ChoiceNameKeys(otherChoices));
}

void requireChoice(const MenuChoice& choice, const ChoiceNameKeys& otherChoices) {
  // Cleaning first means blank answers, stale limits and extra defaults are dropped rather than
  // refused. The cleaned copy is not handed back: a caller that wants to store that form calls
  // cleanChoice itself.
  const MenuChoice clean = cleanChoice(choice);
  if (auto problem = choiceProblem(clean, otherChoices)) throw FriendlyMessageException(named(clean.name, *problem));
}

std::string cleanCategoryName(std::string_view name) {
  const QString text = QString::fromUtf8(name.data(), qsizetype(name.size()));
  QStringList words;
  QString word;
  for (QChar c : text) {
    if (!isUnicodeWhiteSpace(c.unicode())) {
      word.append(c);
    } else if (!word.isEmpty()) {
      words.push_back(word);
      word.clear();
    }
  }
  // The last word has no white space after it to close it, so it is added here.
  if (!word.isEmpty()) words.push_back(word);
  // The rest of each word is lowered as well: "hOT  dRINKS" becomes "Hot Drinks", and "BBQ"
  // becomes "Bbq".
  for (auto& each : words) each = each.left(1).toUpper() + each.mid(1).toLower();
  return words.join(QLatin1Char(' ')).toStdString();
}

std::optional<MenuCategoryModel> categoryNamed(const std::vector<MenuCategoryModel>& categories,
                                               std::string_view name, std::string_view categoryId) {
  const std::string key = menuNameKey(name);
  if (key.empty()) return std::nullopt;
  for (const auto& category : categories)
    if (category.id != categoryId && menuNameKey(category.name) == key) return category;
  return std::nullopt;
}

Problem categoryProblem(const MenuCategoryModel& category, const std::vector<MenuCategoryModel>& otherCategories) {
  const std::string trimmed = trimmedName(category.name);
  if (trimmed.empty()) return "Enter a category name.";
  if (auto problem = tooLong(trimmed, textLimits::categoryName)) return problem;
  if (categoryNamed(otherCategories, category.name, category.id)) return "That category name already exists.";
  if (hasRepeats(category.choiceIds)) return "A choice is on the category twice.";
  // Exactly 50 choices pass and 51 are refused. Repeats are reported first, so a list that breaks
  // both rules gets the message about the repeat.
  if (category.choiceIds.size() > kMaxChoicesAsked) return "A category can ask at most 50 choices.";
  return std::nullopt;
}

Problem dishNameProblem(std::string_view name) {
  if (isBlankName(name)) return "Enter an item name.";
  if (auto problem = tooLong(name, textLimits::dishName)) return problem;
  return std::nullopt;
}

void requireCategory(const MenuCategoryModel& category, const std::vector<MenuCategoryModel>& otherCategories) {
  // The message stands alone, without the name in front that requireChoice adds.
  if (auto problem = categoryProblem(category, otherCategories)) throw FriendlyMessageException(*problem);
}

std::string categoryExistsMessage(std::string_view name) {
  return "Category \"" + std::string(name) + "\" already exists.";
}

std::string categoryUnreadableMessage(std::string_view categoryId) {
  return "A category could not be read (" + std::string(categoryId) + "). Fix or delete it, then try again.";
}

void requireCategoryId(std::string_view categoryId) {
  if (isBlankName(categoryId)) throw FriendlyMessageException("Choose a category.");
}

void requireDishCategory(const MenuItemModel& dish) {
  if (isBlankName(dish.categoryId)) throw FriendlyMessageException(named(dish.name, "Choose a category."));
}

void requireDishChoiceIds(std::string_view dishName, const std::vector<std::string>& choiceIds) {
  const std::string name = trimmedName(dishName);
  // The same two rules as for a category, in the same order, but thrown at once and with the
  // dish's name in front. Only the dish's own list is counted, not the choices of its category.
  if (hasRepeats(choiceIds)) throw FriendlyMessageException(name + ": a choice is on the dish twice.");
  if (choiceIds.size() > kMaxChoicesAsked) throw FriendlyMessageException(name + ": a dish can ask at most 50 choices.");
}

}  // namespace quorvel

/*
 * Builds the English texts shown for choices from the values passed in, changing nothing.
 * choiceSummary extends choicePickWords and bothWaysLabel extends viaCategoryLabel, so a change to
 * the inner wording shows in both. choiceDeleteMessage picks its sentence by which of the two name
 * lists are filled and shortens both through someNames.
 */
#include "features/menu/models/choice_words.h"

namespace quorvel {
namespace {

constexpr std::size_t kNamesShown = 8;

// The first 8 names joined by ", ", then " and <n> more" for the rest.
std::string someNames(const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size() && i < kNamesShown; ++i) {
    if (i > 0) text += ", ";
    text += names[i];
  }
  // Exactly 8 names get no tail; 10 names give the first 8 and then " and 2 more".
  if (names.size() > kNamesShown) text += " and " + std::to_string(names.size() - kNamesShown) + " more";
  return text;
}

}  // namespace

std::string choicePickWords(const MenuChoice& choice) {
  switch (choice.pick) {
    case ChoicePick::one:
      return "Just one";
    case ChoicePick::any:
      return "Any number";
    case ChoicePick::upTo:
      break;
  }
  return "Up to " + (choice.upTo ? std::to_string(*choice.upTo) : std::string());
}

std::string choiceSummary(const MenuChoice& choice) {
  const std::size_t count = choice.answers.size();
  // A choice of up to 3 that must be asked and has one answer reads "Up to 3 · Must ask · 1
  // answer". No answers takes the plural, "0 answers".
  return choicePickWords(choice) + " · " + (choice.mustAsk ? "Must ask" : "Optional") + " · " +
         (count == 1 ? std::string("1 answer") : std::to_string(count) + " answers");
}

std::string viaCategoryLabel(std::string_view categoryName) { return "via " + std::string(categoryName); }

std::string bothWaysLabel(std::string_view categoryName) {
  return viaCategoryLabel(categoryName) + " · also on this dish";
}

std::string choiceDeleteMessage(std::string_view choiceName, const std::vector<std::string>& categoryNames,
                                const std::vector<std::string>& dishNames) {
  const std::string choice(choiceName);
  std::string categories;
  // The text stays empty without categories, and the dish sentence below tests that to leave out
  // its second half.
  if (!categoryNames.empty())
    categories = (categoryNames.size() == 1 ? "the category " : "the categories ") + someNames(categoryNames);
  const std::string removal = " Deleting it removes it from all of them. This can't be undone.";
  if (dishNames.empty() && categoryNames.empty()) return choice + " is not used on any dish. This can't be undone.";
  if (!dishNames.empty()) {
    const std::string dishes = dishNames.size() == 1 ? "1 dish" : std::to_string(dishNames.size()) + " dishes";
    // For a choice Size with dishes Soup and Pie and category Mains: "Size is used on 2 dishes:
    // Soup, Pie, and on the category Mains." and then the removal text.
    return choice + " is used on " + dishes + ": " + someNames(dishNames) +
           (categories.empty() ? "" : ", and on " + categories) + "." + removal;
  }
  return choice + " is on " + categories + "." + removal;
}

}  // namespace quorvel

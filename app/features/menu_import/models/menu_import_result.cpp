/*
 * Puts the counts of an import into one message for the user. message() collects the created
 * things into a first sentence and the price updates into a second, leaving out counts of zero.
 */
#include "features/menu_import/models/menu_import_result.h"

#include <vector>

namespace quorvel {
namespace {

// A final "y" becomes "ies", so 2 of "category" gives "2 categories" and 2 of "choice" gives "2
// choices".
std::string countedWords(std::int64_t n, const std::string& word) {
  if (n == 1) return "1 " + word;
  const std::string plural = word.ends_with('y') ? word.substr(0, word.size() - 1) + "ies" : word + "s";
  return std::to_string(n) + " " + plural;
}

// Needs at least one part, since front() is undefined on an empty vector.
std::string listedParts(const std::vector<std::string>& parts) {
  std::string text = parts.front();
  for (std::size_t i = 1; i < parts.size(); ++i) text += (i + 1 == parts.size() ? " and " : ", ") + parts[i];
  return text;
}

}  // namespace

std::string MenuImportResult::message() const {
  if (!wroteAnything()) return "Nothing new to import.";
  std::vector<std::string> parts;
  if (items > 0) parts.push_back(countedWords(items, "menu item"));
  if (choices > 0) parts.push_back(countedWords(choices, "choice"));
  if (categories > 0) parts.push_back(countedWords(categories, "category"));
  std::vector<std::string> sentences;
  if (!parts.empty()) sentences.push_back("Imported " + listedParts(parts) + ".");
  if (prices > 0) sentences.push_back("Updated " + countedWords(prices, "price") + ".");
  // At least one sentence exists here, because wroteAnything() means that one of the four counts
  // is above zero.
  std::string text = sentences.front();
  for (std::size_t i = 1; i < sentences.size(); ++i) text += " " + sentences[i];
  return text;
}

}  // namespace quorvel

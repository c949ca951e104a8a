/*
 * Builds menu records from the included part of a draft in a fixed order. Category and dish names
 * are converted to UTF-16, cleaned and stripped of one list number; the lower-cased result is the
 * key that merges categories and finds repeated dish names. Categories come before dishes because
 * a dish looks up its category id by key, and the list of those keys runs parallel to the list of
 * included dishes. Shared choices follow, then each dish with its own choices.
 */
#include "features/menu_import/services/menu_import_mapper.h"

#include "core/format/unicode_white_space.h"
#include "core/platform/clock.h"
#include "features/menu/models/category_order.h"
#include "features/menu/models/menu_name_key.h"
#include "features/menu_import/models/menu_import_draft.h"

#include <QString>

#include <unordered_map>

namespace quorvel {
namespace {

bool isMapperSpace(QChar c) { return isUnicodeWhiteSpace(c.unicode()); }
bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
bool isAsciiLetter(QChar c) {
  return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}
bool isSerialSeparator(QChar c) {
  return c == QLatin1Char('.') || c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('-');
}

// The size is passed on because a string_view need not end in a null byte.
QString utf16Of(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

QString trimmedMapperText(const QString& text) {
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && isMapperSpace(text[begin])) ++begin;
  while (end > begin && isMapperSpace(text[end - 1])) --end;
  return text.mid(begin, end - begin);
}

// The prefix length of "^\s*(?:#?[0-9]+|[a-zA-Z])[.)\]-]\s+", or 0 when the text has none.
qsizetype serialPrefixLength(const QString& text) {
  // Counts rather than cuts, so the caller can take the rest with mid(). "#4] Naan" gives 4: the
  // hash, the digit, the bracket and the space.
  qsizetype at = 0;
  const qsizetype size = text.size();
  while (at < size && isMapperSpace(text[at])) ++at;
  if (at < size && (text[at] == QLatin1Char('#') || isAsciiDigit(text[at]))) {
    if (text[at] == QLatin1Char('#')) ++at;
    const qsizetype digits = at;
    while (at < size && isAsciiDigit(text[at])) ++at;
    // A hash needs at least one digit after it, so "#. Soup" keeps its start.
    if (at == digits) return 0;
  } else if (at < size && isAsciiLetter(text[at])) {
    // Exactly one letter is taken: "b- Rice" loses its start, while "ab. Rice" fails the separator
    // test below and stays whole.
    ++at;
  } else {
    return 0;
  }
  // Without a separator the number belongs to the name, as in "12 Inch Pizza".
  if (at >= size || !isSerialSeparator(text[at])) return 0;
  ++at;
  const qsizetype spaces = at;
  while (at < size && isMapperSpace(text[at])) ++at;
  // White space must follow the separator, or names such as "7-Up" would lose their start.
  return at == spaces ? 0 : at;
}

// Trimmed, every white-space run made one space.
QString cleanedMapperText(const QString& text) {
  QString cleaned;
  cleaned.reserve(text.size());
  bool pendingSpace = false;
  for (QChar c : text) {
    if (isMapperSpace(c)) {
      // A run is only remembered here and written when the next visible character comes, so
      // leading and trailing runs leave nothing: "  Fish \t Pie " becomes "Fish Pie".
      pendingSpace = !cleaned.isEmpty();
      continue;
    }
    if (pendingSpace) cleaned.append(QLatin1Char(' '));
    pendingSpace = false;
    cleaned.append(c);
  }
  return cleaned;
}

QString withoutSerialPrefix(const QString& text) { return trimmedMapperText(text.mid(serialPrefixLength(text))); }

// A dish's or category's name as imported, with its name key: both from one conversion of the
// text, since the cleaned name is already what menuNameKey collapses it to, bar the case.
struct MappedName {
  std::string name;
  std::string key;
};

MappedName mappedNameOf(std::string_view raw) {
  // Cleaning goes first, then one prefix is dropped: "1.  2. Soup" becomes "2. Soup".
  const QString name = withoutSerialPrefix(cleanedMapperText(utf16Of(raw)));
  return {name.toStdString(), name.toLower().toStdString()};
}

// Built from the draft as it stands, then its names cleaned in place: no copy of the draft.
MenuChoice mappedChoice(const MenuImportChoiceDraft& draft, const std::string& id) {
  // Choice and answer names are only cleaned, not stripped, so a leading "1. " stays in them,
  // unlike in dish and category names.
  MenuChoice choice = draft.toChoice(id);
  choice.name = MenuImportMapper::cleanName(choice.name);
  if (!choice.answers.empty())
    for (ChoiceAnswer& answer : choice.answers.edit()) answer.name = MenuImportMapper::cleanName(answer.name);
  return choice;
}

}  // namespace

std::string MenuImportMapper::cleanName(std::string_view name) { return cleanedMapperText(utf16Of(name)).toStdString(); }

// Inner white space is kept here: "1. Fish  Pie" gives "Fish  Pie" with both spaces.
std::string MenuImportMapper::stripSerialPrefix(std::string_view name) {
  return withoutSerialPrefix(utf16Of(name)).toStdString();
}

MenuImportMappedData MenuImportMapper::mapDraft(const MenuImportDraft& draft) const {
  return mapDraftAt(draft, Clock::current().now().microsSinceEpoch());
}

MenuImportMappedData MenuImportMapper::mapDraftAt(const MenuImportDraft& draft, std::int64_t micros) {
  const std::string t = std::to_string(micros);
  MenuImportMappedData mapped;

  // Pointers into the draft, which must stay unchanged until the mapping ends. Dish ids are
  // numbered by position in this list, so excluded dishes leave no gaps.
  std::vector<const MenuImportItemDraft*> included;
  for (const auto& item : draft.items)
    if (item.included) included.push_back(&item);

  // Categories by name key, the first spelling kept, in the order first met.
  std::unordered_map<std::string, std::string> categoryIdByKey;
  // Does nothing for an empty name or a key already met. "Starters" followed by "1. STARTERS"
  // therefore gives one category, spelled "Starters".
  auto addCategory = [&](MappedName named) {
    if (named.name.empty()) return;
    std::string& name = named.name;
    std::string& key = named.key;
    if (key.empty() || categoryIdByKey.contains(key)) return;
    // The count before the append is the new category's index, and its id, colour and position all
    // come from it. Colours start over once the palette is used up.
    const auto k = std::int64_t(mapped.categories.size());
    MenuCategoryModel category;
    category.id = "import_category_" + t + "_" + std::to_string(k);
    category.name = std::move(name);
    category.color = kCategoryPalette[std::size_t(k) % kCategoryPalette.size()];
    category.position = k;
    // The id is copied into the map before the category is moved away on the next line.
    categoryIdByKey.emplace(std::move(key), category.id);
    mapped.categories.push_back(std::move(category));
  };
  // Listed categories go in before those named only by dishes, so they get the lower positions and
  // their spelling wins.
  for (const auto& category : draft.categories)
    if (category.included) addCategory(mappedNameOf(category.name));
  std::vector<std::string> itemCategoryKeys;
  itemCategoryKeys.reserve(included.size());
  for (const auto* item : included) {
    MappedName category = mappedNameOf(item->category);
    // The key is copied before the move below empties it. An entry is pushed even for an empty
    // category, which keeps the indexes in step with the included dishes.
    itemCategoryKeys.push_back(category.key);
    addCategory(std::move(category));
  }

  std::size_t choiceCount = 0;
  for (const auto& choice : draft.choices) choiceCount += choice.included;
  for (const auto* item : included)
    for (const auto& choice : item->choices) choiceCount += choice.included;
  mapped.choices.reserve(choiceCount);
  mapped.items.reserve(included.size());
  for (std::size_t k = 0; k < draft.choices.size(); ++k) {
    if (!draft.choices[k].included) continue;
    // The number is the choice's index in the draft, so excluded choices leave gaps in the ids but
    // cause no clashes.
    MenuChoice choice = mappedChoice(draft.choices[k], "import_choice_" + t + "_" + std::to_string(k));
    mapped.sharedChoiceIds.insert(choice.id);
    mapped.choices.push_back(std::move(choice));
  }

  std::unordered_map<std::string, std::int64_t> seenBaseNames;
  for (std::size_t k = 0; k < included.size(); ++k) {
    const MenuImportItemDraft& draftItem = *included[k];
    const std::string itemId = "import_item_" + t + "_" + std::to_string(k);
    std::vector<std::string> ownChoiceIds;
    for (std::size_t l = 0; l < draftItem.choices.size(); ++l) {
      if (!draftItem.choices[l].included) continue;
      // The dish's id is part of the choice's id, so choice 0 of two dishes can't collide.
      MenuChoice choice = mappedChoice(draftItem.choices[l], itemId + "_choice_" + std::to_string(l));
      ownChoiceIds.push_back(choice.id);
      mapped.choices.push_back(std::move(choice));
    }
    const MappedName named = mappedNameOf(draftItem.name);
    const std::string& base = named.name;
    // A key not met before starts at 0. The count runs over the whole import, whatever the
    // category, and ignores case: "Tea", "tea", "TEA" become "Tea", "tea (duplicate 2)", "TEA
    // (duplicate 3)".
    const std::int64_t before = seenBaseNames[named.key]++;
    const auto categoryId = categoryIdByKey.find(itemCategoryKeys[k]);

    MenuItemModel item;
    item.id = itemId;
    item.name = before == 0 ? base : base + " (duplicate " + std::to_string(before + 1) + ")";
    // A dish without a category name finds no entry and gets an empty category id.
    item.categoryId = categoryId == categoryIdByKey.end() ? std::string() : categoryId->second;
    item.basePrice = draftItem.basePrice < 0 ? 0 : draftItem.basePrice;
    item.isAvailable = draftItem.isAvailable;
    item.description = trimmedName(draftItem.description);
    item.choiceIds = SharedList<std::string>(std::move(ownChoiceIds));
    mapped.items.push_back(std::move(item));
  }
  return mapped;
}

}  // namespace quorvel

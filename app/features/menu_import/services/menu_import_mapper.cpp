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
  qsizetype at = 0;
  const qsizetype size = text.size();
  while (at < size && isMapperSpace(text[at])) ++at;
  if (at < size && (text[at] == QLatin1Char('#') || isAsciiDigit(text[at]))) {
    if (text[at] == QLatin1Char('#')) ++at;
    const qsizetype digits = at;
    while (at < size && isAsciiDigit(text[at])) ++at;
    if (at == digits) return 0;
  } else if (at < size && isAsciiLetter(text[at])) {
    ++at;
  } else {
    return 0;
  }
  if (at >= size || !isSerialSeparator(text[at])) return 0;
  ++at;
  const qsizetype spaces = at;
  while (at < size && isMapperSpace(text[at])) ++at;
  return at == spaces ? 0 : at;
}

std::string categoryNameOf(std::string_view name) {
  return MenuImportMapper::stripSerialPrefix(MenuImportMapper::cleanName(name));
}

MenuChoice mappedChoice(const MenuImportChoiceDraft& draft, const std::string& id) {
  std::vector<MenuImportAnswerDraft> answers = draft.answers;
  for (auto& answer : answers) answer.name = MenuImportMapper::cleanName(answer.name);
  return draft.copyWith({.name = MenuImportMapper::cleanName(draft.name), .answers = std::move(answers)}).toChoice(id);
}

}  // namespace

std::string MenuImportMapper::cleanName(std::string_view name) {
  const QString text = utf16Of(name);
  QString cleaned;
  cleaned.reserve(text.size());
  bool pendingSpace = false;
  for (QChar c : text) {
    if (isMapperSpace(c)) {
      pendingSpace = !cleaned.isEmpty();
      continue;
    }
    if (pendingSpace) cleaned.append(QLatin1Char(' '));
    pendingSpace = false;
    cleaned.append(c);
  }
  return cleaned.toStdString();
}

std::string MenuImportMapper::stripSerialPrefix(std::string_view name) {
  const QString text = utf16Of(name);
  return trimmedMapperText(text.mid(serialPrefixLength(text))).toStdString();
}

MenuImportMappedData MenuImportMapper::mapDraft(const MenuImportDraft& draft) const {
  return mapDraftAt(draft, Clock::current().now().microsSinceEpoch());
}

MenuImportMappedData MenuImportMapper::mapDraftAt(const MenuImportDraft& draft, std::int64_t micros) {
  const std::string t = std::to_string(micros);
  MenuImportMappedData mapped;

  std::vector<const MenuImportItemDraft*> included;
  for (const auto& item : draft.items)
    if (item.included) included.push_back(&item);

  // Categories by name key, the first spelling kept, in the order first met.
  std::unordered_map<std::string, std::string> categoryIdByKey;
  auto addCategory = [&](std::string_view raw) {
    std::string name = categoryNameOf(raw);
    if (name.empty()) return;
    std::string key = menuNameKey(name);
    if (key.empty() || categoryIdByKey.contains(key)) return;
    const auto k = std::int64_t(mapped.categories.size());
    MenuCategoryModel category;
    category.id = "import_category_" + t + "_" + std::to_string(k);
    category.name = std::move(name);
    category.color = kCategoryPalette[std::size_t(k) % kCategoryPalette.size()];
    category.position = k;
    categoryIdByKey.emplace(std::move(key), category.id);
    mapped.categories.push_back(std::move(category));
  };
  for (const auto& category : draft.categories)
    if (category.included) addCategory(category.name);
  for (const auto* item : included) addCategory(item->category);

  for (std::size_t k = 0; k < draft.choices.size(); ++k) {
    if (!draft.choices[k].included) continue;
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
      MenuChoice choice = mappedChoice(draftItem.choices[l], itemId + "_choice_" + std::to_string(l));
      ownChoiceIds.push_back(choice.id);
      mapped.choices.push_back(std::move(choice));
    }
    const std::string base = stripSerialPrefix(cleanName(draftItem.name));
    const std::int64_t before = seenBaseNames[menuNameKey(base)]++;
    const auto categoryId = categoryIdByKey.find(menuNameKey(categoryNameOf(draftItem.category)));

    MenuItemModel item;
    item.id = itemId;
    item.name = before == 0 ? base : base + " (duplicate " + std::to_string(before + 1) + ")";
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

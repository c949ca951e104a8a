/*
 * Builds the text keys by which menu names and whole choices are compared. menuNameKey does the
 * normalising, and the dish and choice keys join its results with further parts.
 */
#include "features/menu/models/menu_name_key.h"

#include "core/format/unicode_white_space.h"
#include "core/format/money.h"
#include "core/format/text_trim.h"

#include <QString>

namespace quorvel {

std::string menuNameKey(std::string_view name) {
  const QString text = QString::fromUtf8(name.data(), qsizetype(name.size()));
  QString collapsed;
  collapsed.reserve(text.size());
  bool pendingSpace = false;
  for (QChar c : text) {
    if (isUnicodeWhiteSpace(c.unicode())) {
      // A space is only noted here and written before the next visible character, so leading and
      // trailing white space leaves none: "  Iced   TEA " becomes "iced tea".
      pendingSpace = !collapsed.isEmpty();
      continue;
    }
    if (pendingSpace) collapsed.append(QLatin1Char(' '));
    pendingSpace = false;
    collapsed.append(c);
  }
  return collapsed.toLower().toStdString();
}

std::string menuDishKeyOf(std::string_view categoryName, std::string_view dishName) {
  const std::string dishKey = menuNameKey(dishName);
  if (dishKey.empty()) return {};
  return menuNameKey(categoryName) + "::" + dishKey;
}

std::string menuChoiceKey(const MenuChoice& choice) {
  const std::string nameKey = menuNameKey(choice.name);
  if (nameKey.empty()) return {};
  std::string answers;
  for (const auto& answer : choice.answers) {
    // Even an answer with a blank name adds its colons, so answers is empty only before the first
    // one. Answers are joined in list order: the same answers in another order give another key.
    if (!answers.empty()) answers += "|";
    answers += menuNameKey(answer.name) + ":" + std::to_string(Money::micros(answer.priceDelta)) + ":" +
               (answer.isDefault ? "true" : "false");
  }
  return nameKey + "::" + std::string(choicePickName(choice.pick)) + "::" +
         (choice.upTo ? std::to_string(*choice.upTo) : std::string()) + "::" + (choice.mustAsk ? "true" : "false") +
         "::" + answers;
}

std::string trimmedName(std::string_view name) { return trimText(name); }

bool isBlankName(std::string_view name) { return isBlankText(name); }

}  // namespace quorvel

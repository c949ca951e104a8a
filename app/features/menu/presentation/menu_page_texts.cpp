/*
 * Builds the Menu page's sentences from plain counts and names, with no state kept between calls.
 * The longer sentences are put together from the shorter ones: dishCountText makes "dish" agree
 * with its number, and listedNames joins the names for choiceCategoriesHint, so a change in either
 * shows up in the texts built on it.
 */
#include "features/menu/presentation/menu_page_texts.h"

#include "core/format/bidi_isolate.h"

namespace quorvel {

QString dishCountText(std::int64_t n) {
  return n == 1 ? QStringLiteral("1 dish") : QString::number(n) + QStringLiteral(" dishes");
}

QString asksChoicesText(std::int64_t n) {
  if (n == 0) return QStringLiteral("asks no choices");
  if (n == 1) return QStringLiteral("asks 1 choice");
  return QStringLiteral("asks ") + QString::number(n) + QStringLiteral(" choices");
}

QString categorySummary(std::int64_t dishes, std::int64_t choices) {
  return dishCountText(dishes) + QStringLiteral(" · ") + asksChoicesText(choices);
}

QString categoryChoicesHint(const QString& name, bool hasChoices) {
  if (hasChoices) return QStringLiteral("New ") + isolated(name) + QStringLiteral(" dishes ask these automatically.");
  return QStringLiteral("Add a choice to ask it of every dish in ") + isolated(name) + QStringLiteral(".");
}

QString ownPricesNote(std::int64_t n) {
  if (n == 1) return QStringLiteral("Own price on 1 answer");
  return QStringLiteral("Own prices on ") + QString::number(n) + QStringLiteral(" answers");
}

RiskQuestion discardChangesConfirm(const QString& name) {
  RiskQuestion question;
  question.title = QStringLiteral("Discard your changes?");
  question.message = QStringLiteral("Your changes to \"") + name + QStringLiteral("\" are not saved. This can't be undone.");
  question.confirmLabel = QStringLiteral("Discard Changes");
  question.icon = QStringLiteral("undo");
  return question;
}

QString choiceUsedWhere(const QStringList& categoryNames, std::int64_t n) {
  const QString dishes = dishCountText(n);
  // Without categories the dish count stands alone, so n = 3 gives "3 dishes" and n = 0 gives "Not
  // used yet". With Starters, Mains and n = 2 the lines below give "Starters, Mains + 2 dishes".
  if (categoryNames.isEmpty()) return n > 0 ? dishes : QStringLiteral("Not used yet");
  QString text = categoryNames.join(QStringLiteral(", "));
  if (n > 0) text += QStringLiteral(" + ") + dishes;
  return text;
}

QString listedNames(const QStringList& names) {
  QStringList shown;
  for (const QString& name : names) shown << isolated(name);
  // value(0) gives an empty string for an empty list, where first() would need an element, so this
  // one test covers both no names and a single name.
  if (shown.size() < 2) return shown.value(0);
  // mid leaves out the last name: A, B, C becomes "A, B", then " and ", then "C".
  return shown.mid(0, shown.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + shown.last();
}

QString choiceCategoriesHint(const QStringList& categoryNames) {
  if (categoryNames.isEmpty()) return QStringLiteral("Choose a category to put this choice on every dish in it.");
  return QStringLiteral("New dishes in ") + listedNames(categoryNames) + QStringLiteral(" get it automatically.");
}

QString choiceUsageSavedMessage(std::int64_t added, std::int64_t removed) {
  // Has to come before the single-zero tests, or two zeros would read "Added to 0 dishes."
  if (added == 0 && removed == 0) return QStringLiteral("No dishes changed.");
  if (removed == 0) return QStringLiteral("Added to ") + dishCountText(added) + QStringLiteral(".");
  if (added == 0) return QStringLiteral("Removed from ") + dishCountText(removed) + QStringLiteral(".");
  return QStringLiteral("Added to ") + dishCountText(added) + QStringLiteral(", removed from ") +
         QString::number(removed) + QStringLiteral(".");
}

}  // namespace quorvel

/*
 * Words the questions, errors and titles shown while a whole menu is deleted or restored, as
 * functions of the counts, names and copies passed in, with no state kept between calls. The typed
 * restaurant name and the list of category names offered on restore are both compared through
 * normalisedName, so case and spacing are treated alike in the two places.
 */
#include "features/menu/presentation/whole_menu_texts.h"

#include "core/format/clock_format.h"

#include "core/format/unicode_white_space.h"

#include <set>

namespace quorvel {

QString deleteMenuFirstMessage(std::int64_t dishes, std::int64_t categories, std::int64_t choices) {
  // Each arg call fills the lowest-numbered marker still left, so the calls must stay in marker
  // order. With 1, 3 and 1 the text reads "1 item, 3 categories and 1 choice".
  return QStringLiteral("This removes %1 item%2, %3 categor%4 and %5 choice%6.")
      .arg(dishes)
      .arg(dishes == 1 ? QString() : QStringLiteral("s"))
      .arg(categories)
      .arg(categories == 1 ? QStringLiteral("y") : QStringLiteral("ies"))
      .arg(choices)
      .arg(choices == 1 ? QString() : QStringLiteral("s"));
}

QString deleteMenuSecondMessage(std::int64_t dishes) {
  return QStringLiteral(
             "All %1 menu item%2, every category and every choice will be deleted for the whole restaurant. A copy is "
             "kept for 30 days: Restore Deleted Menu brings it back. Type the restaurant's name to confirm.")
      .arg(dishes)
      .arg(dishes == 1 ? QString() : QStringLiteral("s"));
}

QString normalisedName(const QString& text) {
  QString out;
  bool pendingSpace = false;
  for (const QChar c : text) {
    if (isUnicodeWhiteSpace(c.unicode())) {
      // Space before the first letter is dropped because out is still empty, and space at the end
      // is never written because no character follows it: "  The   Oak " becomes "the oak".
      pendingSpace = !out.isEmpty();
      continue;
    }
    if (pendingSpace) out += QLatin1Char(' ');
    pendingSpace = false;
    out += c;
  }
  return out.toLower();
}

std::pair<QString, QString> typedNameErrors(int nameState, const QString& name, const QString& typed) {
  if (nameState == 2) return {QStringLiteral("Couldn't load the restaurant's name."), QString()};
  if (nameState == 1) return {QString(), QStringLiteral("Loading the restaurant's name...")};
  // Names are compared only once the real one is known. A pair of empty strings means the typed
  // name matches.
  if (normalisedName(typed) == normalisedName(name)) return {};
  return {QString(), QStringLiteral("Type the restaurant's name exactly.")};
}

QString restoreCopyTitle(const MenuCopySummary& copy) {
  const QDateTime local = copy.createdAt.toLocalDateTime();
  return QStringLiteral("Deleted ") + formatDayOf(local) + QStringLiteral(" at ") + formatClock(local);
}

QString restoreCopySubtitle(const MenuCopySummary& copy) {
  return QString::number(copy.itemCount) + (copy.itemCount == 1 ? QStringLiteral(" dish") : QStringLiteral(" dishes"));
}

QString restoreQuestionText(std::int64_t dishes) {
  return (dishes == 1 ? QStringLiteral("1 dish has") : QString::number(dishes) + QStringLiteral(" dishes have")) +
         QStringLiteral(" no category on the menu. Choose one for them.");
}

QStringList restoreNamesOffered(const MenuCopy& copy, const std::optional<std::vector<MenuCategoryModel>>& current) {
  QStringList names;
  std::set<QString> taken;
  auto offer = [&](const std::string& name) {
    const QString text = QString::fromStdString(name);
    if (text.trimmed().isEmpty()) return;
    // The insert fails for a form already taken, so "Mains" from the copy hides "  mains" from the
    // current menu.
    if (!taken.insert(normalisedName(text)).second) return;
    names << text;
  };
  for (const MenuCategoryModel& category : copy.categories) offer(category.name);
  if (current)
    for (const MenuCategoryModel& category : *current) offer(category.name);
  return names;
}

}  // namespace quorvel

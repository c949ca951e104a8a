#pragma once

// The words of the owner's Delete Menu and Restore Deleted Menu.

#include "features/menu/models/menu_category_model.h"
#include "features/menu/models/menu_copy.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace quorvel {

// "This removes 1 item, 1 category and 2 choices."
QString deleteMenuFirstMessage(std::int64_t dishes, std::int64_t categories, std::int64_t choices);
// "All 3 menu items, every category and every choice will be deleted ..."
QString deleteMenuSecondMessage(std::int64_t dishes);
// Trimmed, runs of white space made one space, lower case.
QString normalisedName(const QString& text);
// What the restaurant's-name field says: (liveError, error once confirm was tried).
// `nameState` is 0 known, 1 loading, 2 failed.
std::pair<QString, QString> typedNameErrors(int nameState, const QString& name, const QString& typed);

// "Deleted Mon 5 Jan at 3:05 PM" and "3 dishes" of a copy, in local time.
QString restoreCopyTitle(const MenuCopySummary& copy);
QString restoreCopySubtitle(const MenuCopySummary& copy);
// "1 dish has no category on the menu. Choose one for them."
QString restoreQuestionText(std::int64_t dishes);
// The copy's category names then the current ones (none while unknown): blank names skipped, a
// name whose normalised form came already skipped, each kept as first met.
QStringList restoreNamesOffered(const MenuCopy& copy, const std::optional<std::vector<MenuCategoryModel>>& current);

}  // namespace quorvel

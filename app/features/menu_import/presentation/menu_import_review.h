#pragma once

// The review's state and every decision of it, apart from the screen: the three edited lists,
// the accepted price changes, the dish rows grouped by category and the check before "Import
// Menu". The check runs over every dish, not only the rows on screen.

#include "features/menu_import/models/menu_import_draft.h"
#include "features/menu_import/models/menu_import_price_change.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quorvel {

// What the review closes with: the edited draft and the accepted price changes, in given order.
struct MenuImportReview {
  MenuImportDraft draft;
  std::vector<MenuImportPriceChange> priceChanges;
};

inline const QString kPriceNotRead = QStringLiteral("Price not read");
inline const QString kChooseACategory = QStringLiteral("Choose a category.");
inline const QString kUncategorized = QStringLiteral("Uncategorized");
// The group that comes first: dishes whose price the reading doubted ("Check this price").
inline const QString kCheckThesePrices = QStringLiteral("Check these prices");

// One row of the dish list: a group's heading or one dish.
struct MenuImportReviewRow {
  bool heading = false;
  QString label;         // a heading's group label
  int groupCount = 0;    // a heading's number of dishes, included or not
  int dish = -1;         // a dish row's index in the draft's dishes
  bool checkFirst = false;  // a heading or dish of the group of doubted prices
};

enum class MenuImportReviewField { price, category };

struct MenuImportReviewFailure {
  int row = -1;
  int dish = -1;
  MenuImportReviewField field = MenuImportReviewField::price;
  bool operator==(const MenuImportReviewFailure&) const = default;
};

class MenuImportReviewState {
 public:
  MenuImportReviewState(MenuImportDraft draft, std::vector<std::string> existingCategoryNames,
                        std::vector<MenuImportPriceChange> priceChanges);

  const std::vector<MenuImportCategoryDraft>& categories() const { return categories_; }
  const std::vector<MenuImportChoiceDraft>& choices() const { return choices_; }
  const std::vector<MenuImportItemDraft>& items() const { return items_; }
  const std::vector<std::string>& warnings() const { return warnings_; }
  const std::vector<MenuImportPriceChange>& priceChanges() const { return priceChanges_; }
  const std::vector<MenuImportReviewRow>& rows() const { return rows_; }

  // Counts and texts of the summary and the bottom bar.
  int includedItems() const;
  int includedChoices() const;
  QString summaryItemsText() const;
  QString summaryChoicesText() const;
  QString summaryCategoriesText() const;
  QString selectedText() const;
  static QString groupCountText(int count);
  QString statusLine(int dish) const;
  // "Category: Mains": shown on a dish listed under "Check these prices", away from its group.
  QString categoryLine(int dish) const;

  // The names a dish without a category may take: the menu's, then the included drafts'.
  std::vector<std::string> categoryChoices() const;

  // Whether the dish's price was unread when it was first shown included (fixed then).
  bool priceUnread(int dish) const;
  bool showsPriceField(int dish) const;
  // Whether the reading doubted the price it read (fixed when the screen opens): such dishes
  // lead the list under "Check these prices", whatever their category.
  bool priceDoubted(int dish) const { return priceDoubted_.at(std::size_t(dish)); }
  bool showsCategoryField(int dish) const;
  QString priceError(int dish) const;
  const QString& unreadPriceText(int dish) const { return unreadPriceTexts_.at(std::size_t(dish)); }

  bool priceChangeAccepted(int change) const { return accepted_.contains(std::size_t(change)); }
  bool priceChangeCanBeTicked(int change) const;
  bool canImport() const;

  // Edits.
  void setItemIncluded(int dish, bool included);
  void toggleCategory(int index);
  void toggleChoice(int index);
  void togglePriceChange(int change);
  // Inline editors: a trimmed name that is empty or the same changes nothing; a price is read
  // after "," becomes "." and everything but digits, "." and "-" is dropped, and changes the dish
  // only when it reads, is not negative, money can hold it and it differs.
  void renameItem(int dish, const QString& text);
  void editItemPrice(int dish, const QString& text);
  // The required "Price" field: its text read as a price and rounded to whole pence; text that
  // doesn't read (or that money can't hold) sets 0.
  void setUnreadPrice(int dish, const QString& text);
  // Gives whether the dish moved (the rows were rebuilt).
  bool pickCategory(int dish, const std::string& name);

  // The topmost failing required field over every dish, or none.
  std::optional<MenuImportReviewFailure> check() const;
  MenuImportReview review() const;

 private:
  void fixPriceUnread(std::size_t dish);
  void rebuildRows();

  std::vector<MenuImportCategoryDraft> categories_;
  std::vector<MenuImportChoiceDraft> choices_;
  std::vector<MenuImportItemDraft> items_;
  std::vector<std::string> warnings_;
  std::vector<std::string> existingCategoryNames_;
  std::vector<MenuImportPriceChange> priceChanges_;
  std::set<std::size_t> accepted_;
  std::vector<std::optional<bool>> priceUnread_;
  std::vector<bool> priceDoubted_;
  std::vector<QString> unreadPriceTexts_;
  std::vector<MenuImportReviewRow> rows_;
};

}  // namespace quorvel

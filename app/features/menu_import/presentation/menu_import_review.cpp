/*
 * Keeps the state behind the review of an imported menu: the draft as the user edits it, the
 * offered price changes and which of them are ticked. The constructor judges each dish's price and
 * lays the dishes out as heading and dish rows; the edits then replace single entries, and the
 * texts and field tests are worked out from them on demand. Rows and the per-dish lists refer to a
 * dish by its index in the draft, so dishes must not be added, removed or reordered. Before an
 * import, check() finds the first open field and review() packs the outcome.
 */
#include "features/menu_import/presentation/menu_import_review.h"

#include "core/format/decimal_input.h"
#include "features/menu/models/menu_name_key.h"
#include "features/menu/models/menu_rules.h"
#include "features/menu/models/imported_price.h"
#include "core/format/money.h"

#include <cmath>
#include <map>
#include <unordered_set>

namespace quorvel {
namespace {

// Starts with a space so it can follow a number directly: 1 gives "1 item", 0 and 2 give "0 items"
// and "2 items".
QString pluralItems(int count) { return count == 1 ? QStringLiteral(" item") : QStringLiteral(" items"); }

// The limit itself is still allowed, on either side of zero; infinities and not-a-number are
// refused.
bool moneyCanHold(double amount) { return std::isfinite(amount) && std::abs(amount) <= Money::kLimit; }

// Headings and the category line share this label. A dish without a category therefore lands in
// the same group as one whose category is spelled exactly like kUncategorized.
QString reviewGroupLabel(const MenuImportItemDraft& item) {
  return isBlankName(item.category) ? kUncategorized : QString::fromStdString(item.category);
}

}  // namespace

// Members are initialised in the order they are declared, so items_ has to be declared before the
// three lists that take their size from it.
MenuImportReviewState::MenuImportReviewState(MenuImportDraft draft, std::vector<std::string> existingCategoryNames,
                                             std::vector<MenuImportPriceChange> priceChanges)
    : categories_(std::move(draft.categories)),
      choices_(std::move(draft.choices)),
      items_(std::move(draft.items)),
      warnings_(std::move(draft.warnings)),
      existingCategoryNames_(std::move(existingCategoryNames)),
      priceChanges_(std::move(priceChanges)),
      priceUnread_(items_.size()),
      priceDoubted_(items_.size()),
      unreadPriceTexts_(items_.size()) {
  for (std::size_t i = 0; i < items_.size(); ++i) {
    // A dish left out of the import stays undecided until setItemIncluded ticks it.
    if (items_[i].included) fixPriceUnread(i);
    priceDoubted_[i] = importedPriceDoubted(items_[i].warnings);
  }
  rebuildRows();
}

// Decides once per dish whether its price was unread; the test asks whether a decision exists, not
// whether it was yes. Typing a valid price later does not undo it, so the price field stays in
// place while the user is still typing.
void MenuImportReviewState::fixPriceUnread(std::size_t dish) {
  if (!priceUnread_[dish]) priceUnread_[dish] = !importedPriceRead(items_[dish].basePrice);
}

// Example: dishes 0 Soups, 1 Mains with a doubted price, 2 Mains, 3 Soups give the price heading,
// 1, the Soups heading, 0, 3, the Mains heading, 2. The map alone would sort the labels, hence the
// separate order list.
void MenuImportReviewState::rebuildRows() {
  // Doubted prices first, in draft order; then groups in the order of their first dishes, labels
  // compared as they stand.
  std::vector<int> doubted;
  std::vector<QString> order;
  std::map<QString, std::vector<int>> members;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    // A doubted dish gets no second row under its category, so each dish has one row, and a
    // category with only doubted dishes gets no heading.
    if (priceDoubted_[i]) {
      doubted.push_back(int(i));
      continue;
    }
    const QString label = reviewGroupLabel(items_[i]);
    auto [at, added] = members.try_emplace(label);
    if (added) order.push_back(label);
    at->second.push_back(int(i));
  }
  rows_.clear();
  // Room for every dish, every group heading and the one possible price heading.
  rows_.reserve(items_.size() + order.size() + 1);
  if (!doubted.empty()) {
    rows_.push_back({.heading = true, .label = kCheckThesePrices, .groupCount = int(doubted.size()), .checkFirst = true});
    for (int dish : doubted) rows_.push_back({.dish = dish, .checkFirst = true});
  }
  for (const QString& label : order) {
    const std::vector<int>& dishes = members[label];
    rows_.push_back({.heading = true, .label = label, .groupCount = int(dishes.size())});
    for (int dish : dishes) rows_.push_back({.dish = dish});
  }
}

int MenuImportReviewState::includedItems() const {
  int count = 0;
  for (const auto& item : items_) count += item.included;
  return count;
}

int MenuImportReviewState::includedChoices() const {
  int count = 0;
  for (const auto& choice : choices_) count += choice.included;
  return count;
}

QString MenuImportReviewState::summaryItemsText() const { return QString::number(includedItems()) + " items"; }
QString MenuImportReviewState::summaryChoicesText() const { return QString::number(includedChoices()) + " choices"; }
QString MenuImportReviewState::summaryCategoriesText() const {
  return QString::number(categories_.size()) + " categories";
}
QString MenuImportReviewState::selectedText() const {
  const int count = includedItems();
  return QString::number(count) + pluralItems(count) + " selected";
}
QString MenuImportReviewState::groupCountText(int count) { return QString::number(count) + pluralItems(count); }

QString MenuImportReviewState::statusLine(int dish) const {
  const MenuImportItemDraft& item = items_.at(std::size_t(dish));
  const auto choices = item.choices.size();
  return QString(item.isAvailable ? "Available" : "Hidden") + " - " + QString::number(choices) +
         (choices == 1 ? " choice" : " choices");
}

QString MenuImportReviewState::categoryLine(int dish) const {
  return QStringLiteral("Category: ") + reviewGroupLabel(items_.at(std::size_t(dish)));
}

// Offers the menu's own categories first, then the ticked ones of the draft. Names with the same
// key appear once, and the earlier one wins, so the menu's existing spelling is kept over the
// imported one.
std::vector<std::string> MenuImportReviewState::categoryChoices() const {
  std::vector<std::string> names;
  std::unordered_set<std::string> keys;
  const auto offer = [&](const std::string& name) {
    if (isBlankName(name)) return;
    if (keys.insert(menuNameKey(name)).second) names.push_back(name);
  };
  for (const auto& name : existingCategoryNames_) offer(name);
  for (const auto& category : categories_)
    if (category.included) offer(cleanCategoryName(category.name));
  return names;
}

bool MenuImportReviewState::priceUnread(int dish) const {
  return priceUnread_.at(std::size_t(dish)).value_or(false);
}

// A dish that is left out shows no field, so its missing price cannot hold up the import through
// check().
bool MenuImportReviewState::showsPriceField(int dish) const {
  return items_.at(std::size_t(dish)).included && priceUnread(dish);
}

bool MenuImportReviewState::showsCategoryField(int dish) const {
  const MenuImportItemDraft& item = items_.at(std::size_t(dish));
  return item.included && isBlankName(item.category);
}

// An empty text means no error. Blank text and text starting with a minus get the plain message
// that no price was read.
QString MenuImportReviewState::priceError(int dish) const {
  if (!showsPriceField(dish) || importedPriceRead(items_[std::size_t(dish)].basePrice)) return {};
  // A typed number past the money range is told the limit, not that no price was read.
  const QString& typed = unreadPriceTexts_.at(std::size_t(dish));
  if (!typed.trimmed().isEmpty() && !typed.trimmed().startsWith(QLatin1Char('-'))) {
    const std::optional<QString> problem = priceProblem(typed);
    // The general message is recognised by its exact wording, so rewording it in priceProblem
    // would make it appear here in place of kPriceNotRead.
    if (problem && *problem != QStringLiteral("Enter a price of 0 or more.")) return *problem;
  }
  return kPriceNotRead;
}

bool MenuImportReviewState::priceChangeCanBeTicked(int change) const {
  return importedPriceRead(priceChanges_.at(std::size_t(change)).newPrice);
}

// One ticked part of any kind is enough, even a single price change without a dish. Open price or
// category fields are not looked at here; check() finds those.
bool MenuImportReviewState::canImport() const {
  if (!accepted_.empty()) return true;
  for (const auto& item : items_)
    if (item.included) return true;
  for (const auto& choice : choices_)
    if (choice.included) return true;
  for (const auto& category : categories_)
    if (category.included) return true;
  return false;
}

// Unticking keeps the price decision and the typed text, so ticking the dish again brings its
// price field back as it was.
void MenuImportReviewState::setItemIncluded(int dish, bool included) {
  const auto at = std::size_t(dish);
  items_.at(at) = items_[at].copyWith({.included = included});
  if (included) fixPriceUnread(at);
}

void MenuImportReviewState::toggleCategory(int index) {
  auto& category = categories_.at(std::size_t(index));
  category = category.copyWith(!category.included);
}

void MenuImportReviewState::toggleChoice(int index) {
  auto& choice = choices_.at(std::size_t(index));
  choice = choice.copyWith({.included = !choice.included});
}

// Erasing tells whether the change was ticked: the first call erases nothing and inserts it, the
// second erases it and stops there. Unticking always works, while ticking needs a new price that
// was read.
void MenuImportReviewState::togglePriceChange(int change) {
  const auto at = std::size_t(change);
  if (accepted_.erase(at) == 0 && priceChangeCanBeTicked(change)) accepted_.insert(at);
}

// A name that is blank after trimming is ignored, and the dish keeps the one it had.
void MenuImportReviewState::renameItem(int dish, const QString& text) {
  const std::string name = trimmedName(text.toStdString());
  auto& item = items_.at(std::size_t(dish));
  if (!name.empty() && name != item.name) item = item.copyWith({.name = name});
}

// Reads a price leniently: "$ 12,50" becomes "12.50" and then 12.5. With both separators,
// "1,234.50" turns into "1.234.50", which is no number, and the old price stays.
void MenuImportReviewState::editItemPrice(int dish, const QString& text) {
  QString typed = text.trimmed();
  typed.replace(QLatin1Char(','), QLatin1Char('.'));
  QString kept;
  for (QChar c : typed)
    if (c.isDigit() && c.unicode() < 128) kept.append(c);
    else if (c == QLatin1Char('.') || c == QLatin1Char('-')) kept.append(c);
  bool ok = false;
  const double price = kept.toDouble(&ok);
  auto& item = items_.at(std::size_t(dish));
  if (!ok || price < 0 || !moneyCanHold(price) || price == item.basePrice) return;
  item = item.copyWith({.basePrice = price});
}

// Unlike editItemPrice, input that gives no usable number overwrites the price with 0, so an
// earlier valid entry does not linger behind changed text. The raw text is kept for priceError,
// which needs it to tell a price past the limit from one that was not read.
void MenuImportReviewState::setUnreadPrice(int dish, const QString& text) {
  const auto at = std::size_t(dish);
  unreadPriceTexts_.at(at) = text;
  const std::optional<double> read = parsePriceInput(text);
  const double price = read && moneyCanHold(*read) ? Money::round(*read) : 0;
  items_[at] = items_[at].copyWith({.basePrice = price});
}

// Moving a dish to another category rebuilds the rows, so row numbers taken before, including one
// from check(), no longer hold. The return value tells the caller whether that happened.
bool MenuImportReviewState::pickCategory(int dish, const std::string& name) {
  auto& item = items_.at(std::size_t(dish));
  if (name == item.category) return false;
  item = item.copyWith({.category = name});
  rebuildRows();
  return true;
}

// Walks the rows, not the draft, so the failure found is the topmost one on the screen: a doubted
// dish in row 1 is reported before dish 0 in row 3. Headings carry a negative dish and are
// skipped, and a dish missing both fields is reported for its price first.
std::optional<MenuImportReviewFailure> MenuImportReviewState::check() const {
  for (std::size_t row = 0; row < rows_.size(); ++row) {
    const int dish = rows_[row].dish;
    if (dish < 0) continue;
    if (!priceError(dish).isEmpty()) return MenuImportReviewFailure{int(row), dish, MenuImportReviewField::price};
    if (showsCategoryField(dish)) return MenuImportReviewFailure{int(row), dish, MenuImportReviewField::category};
  }
  return std::nullopt;
}

// Copies the state, leaving it usable. Dishes, choices and categories that are left out stay in
// the draft with their marks, so the receiver has to respect those; price changes are cut down to
// the ticked ones, in their offered order.
MenuImportReview MenuImportReviewState::review() const {
  MenuImportReview result{{categories_, choices_, items_, warnings_}, {}};
  for (std::size_t i = 0; i < priceChanges_.size(); ++i)
    if (accepted_.contains(i)) result.priceChanges.push_back(priceChanges_[i]);
  return result;
}

}  // namespace quorvel

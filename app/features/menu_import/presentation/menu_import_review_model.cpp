/*
 * Presents the menu import review to QML and passes edits on to the review state, which owns the
 * data. The rows model keeps only a pointer to its owner and reads the state on demand, so after
 * an edit it just has to signal which row to read again. The header's price changes and category
 * chips are copies instead, and must be made again after an edit that alters them. Edits therefore
 * go to the state first and the notifications follow. Finishing runs the state's check, then
 * either points the screen at the failing field or stores the finished review.
 */
#include "features/menu_import/presentation/menu_import_review_model.h"

#include "core/format/money_format.h"
#include "features/menu/models/choice_words.h"
#include "features/menu/models/menu_choice.h"
#include "features/menu/models/menu_name_key.h"
#include "features/menu/models/imported_price.h"
#include "core/format/money.h"

#include <QVariantMap>

#include <cmath>

namespace quorvel {
namespace {

QString reviewText(const std::string& text) { return QString::fromStdString(text); }

QStringList reviewTexts(const std::vector<std::string>& texts) {
  QStringList list;
  list.reserve(qsizetype(texts.size()));
  for (const auto& text : texts) list.append(reviewText(text));
  return list;
}

// An answer chip: its name, then " +1.50" or " -0.50" when the change is not 0 in whole pence.
QString answerChipText(const MenuImportAnswerDraft& answer) {
  QString text = reviewText(answer.name);
  // This test comes before any call to Money, so an amount that is infinite, not a number or
  // beyond the limit leaves the chip with the name alone.
  if (!std::isfinite(answer.priceDelta) || std::abs(answer.priceDelta) > Money::kLimit) return text;
  if (Money::pence(answer.priceDelta) == 0) return text;
  // Only the plus is added here; the minus of a negative amount has to come from Money::text.
  return text + " " + (answer.priceDelta > 0 ? "+" : "") + reviewText(Money::text(answer.priceDelta));
}

}  // namespace

// The owner is still being constructed when it passes itself in, so the pointer may only be stored
// here, not used. It is not given as a QObject parent, because the owner's unique_ptr deletes this
// model.
MenuImportReviewRows::MenuImportReviewRows(MenuImportReviewModel* owner) : owner_(owner) {}

// This is also the offset between the two numberings: with 3 shared choices, row 0 of the state's
// rows is row 3 of this model.
int MenuImportReviewRows::choiceRowCount() const { return int(owner_->state().choices().size()); }

// The list is flat, so a valid parent has no children, as Qt expects of list models.
int MenuImportReviewRows::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : choiceRowCount() + int(owner_->state().rows().size());
}

// What a role gives on a row it does not apply to: a blank of its type, so the row delegate's
// required properties take every role as it is.
static QVariant blankRole(int role) {
  // Roles without a case fall through to empty text, so a new role of another type needs its own
  // case here. The indexes use -1 because 0 is a real dish or choice.
  switch (role) {
    case MenuImportReviewRows::HeadingRole:
    case MenuImportReviewRows::IncludedRole:
    case MenuImportReviewRows::ShowPriceFieldRole:
    case MenuImportReviewRows::ShowCategoryFieldRole:
    case MenuImportReviewRows::CheckPriceRole: return false;
    case MenuImportReviewRows::DishRole:
    case MenuImportReviewRows::ChoiceRole: return -1;
    case MenuImportReviewRows::PriceRole: return 0.0;
    case MenuImportReviewRows::WarningsRole: return QStringList();
    case MenuImportReviewRows::ChoicesRole: return QVariantList();
    case MenuImportReviewRows::ChoiceDetailRole: return QVariantMap();
    default: return QString();
  }
}

// Resolves a row in steps: shared choices first, then the state's rows, and there headings before
// dishes. Each step returns for its own rows, so the code below it can rely on the kind of row
// that is left.
QVariant MenuImportReviewRows::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0) return {};
  const auto& choices = owner_->state().choices();
  if (std::size_t(index.row()) < choices.size()) {
    switch (role) {
      case ChoiceRole: return index.row();
      case ChoiceDetailRole: return owner_->choiceDetail(choices[std::size_t(index.row())]);
      case PartRole: return QStringLiteral("Choices");
      default: return blankRole(role);
    }
  }
  const auto& rows = owner_->state().rows();
  // Rows below choices.size() have already returned, so this unsigned subtraction can't wrap. With
  // 2 choices, row 5 becomes place 3 in the state's rows.
  const std::size_t at = std::size_t(index.row()) - choices.size();
  if (at >= rows.size()) return {};
  const MenuImportReviewRow& row = rows[at];
  // These three roles are answered before headings and dishes part ways, since both kinds of row
  // carry them.
  if (role == HeadingRole) return row.heading;
  if (role == PartRole) return QStringLiteral("Menu Items");
  if (role == CheckPriceRole) return row.checkFirst;
  // Headings must return here: their dish index stays at -1 by default, which would be out of
  // range for the items lookup below.
  if (row.heading) {
    switch (role) {
      case LabelRole: return row.label;
      case CountTextRole: return MenuImportReviewState::groupCountText(row.groupCount);
      default: return blankRole(role);
    }
  }
  const MenuImportReviewState& state = owner_->state();
  const MenuImportItemDraft& item = state.items()[std::size_t(row.dish)];
  switch (role) {
    case DishRole: return row.dish;
    case NameRole: return reviewText(item.name);
    // A price that is not finite goes out as 0.0, so the delegate gets a number it can format; the
    // draft keeps its own value.
    case PriceRole: return std::isfinite(item.basePrice) ? item.basePrice : 0.0;
    case DescriptionRole: return reviewText(trimmedName(item.description));
    case IncludedRole: return item.included;
    case ShowPriceFieldRole: return state.showsPriceField(row.dish);
    case PriceFieldTextRole: return state.unreadPriceText(row.dish);
    case PriceErrorRole: return state.priceError(row.dish);
    case ShowCategoryFieldRole: return state.showsCategoryField(row.dish);
    case StatusRole: return state.statusLine(row.dish);
    case WarningsRole: return reviewTexts(item.warnings);
    case ChoicesRole: return owner_->choiceDetails(item.choices);
    case GroupRole: return row.checkFirst ? owner_->state().categoryLine(row.dish) : QString();
    default: return blankRole(role);
  }
}

// The QML delegate finds its values by these names, so renaming one here breaks the delegate
// without a compile error.
QHash<int, QByteArray> MenuImportReviewRows::roleNames() const {
  return {{HeadingRole, "heading"},         {LabelRole, "label"},
          {CountTextRole, "countText"},     {DishRole, "dish"},
          {NameRole, "name"},               {PriceRole, "price"},
          {DescriptionRole, "description"}, {IncludedRole, "included"},
          {ShowPriceFieldRole, "showPriceField"}, {PriceFieldTextRole, "priceFieldText"},
          {PriceErrorRole, "priceError"},   {ShowCategoryFieldRole, "showCategoryField"},
          {StatusRole, "status"},           {WarningsRole, "warnings"},
          {ChoicesRole, "choices"},         {ChoiceRole, "choice"},
          {ChoiceDetailRole, "choiceDetail"}, {PartRole, "part"},
          {CheckPriceRole, "checkPrice"},   {GroupRole, "group"}};
}

// Nothing happens between the two calls because the rows live in the state, which has already
// rebuilt them. Views drop what they hold and read every row again.
void MenuImportReviewRows::reset() {
  beginResetModel();
  endResetModel();
}

// A dish's index is not its row, as the rows are grouped and mixed with headings, so the row has
// to be searched for. A dish without a row signals nothing.
void MenuImportReviewRows::dishChanged(int dish) {
  const auto& rows = owner_->state().rows();
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].dish == dish) {
      const QModelIndex at = index(choiceRowCount() + int(i));
      // No roles are named, which tells views that all of them may have changed; one edit can
      // alter the price, its error and the status together.
      Q_EMIT dataChanged(at, at);
      return;
    }
}

// Shared choices come first, so a choice's index is its row without any offset.
void MenuImportReviewRows::choiceChanged(int choice) {
  const QModelIndex at = index(choice);
  Q_EMIT dataChanged(at, at);
}

// The state is declared before the lists and so is built before them. The two header lists start
// empty and are filled by refreshLists in the body, while the rows model needs no filling. Lines
// and chips are keyed by their place rather than their name, so two entries with the same name
// stay apart.
MenuImportReviewModel::MenuImportReviewModel(MenuImportDraft draft, std::vector<std::string> existingCategoryNames,
                                             std::vector<MenuImportPriceChange> priceChanges, QObject* parent)
    : QObject(parent),
      state_(std::move(draft), std::move(existingCategoryNames), std::move(priceChanges)),
      rows_(std::make_unique<MenuImportReviewRows>(this)),
      priceChanges_(std::make_unique<RowList<MenuImportPriceChangeLine>>(
          std::vector<RowRole<MenuImportPriceChangeLine>>{
              {"name", [](const MenuImportPriceChangeLine& line) { return QVariant(line.name); }},
              {"categoryName", [](const MenuImportPriceChangeLine& line) { return QVariant(line.categoryName); }},
              {"oldPrice", [](const MenuImportPriceChangeLine& line) { return QVariant(line.oldPrice); }},
              {"newPrice", [](const MenuImportPriceChangeLine& line) { return QVariant(line.newPrice); }},
              {"newPriceRead", [](const MenuImportPriceChangeLine& line) { return QVariant(line.newPriceRead); }},
              {"newPriceText", [](const MenuImportPriceChangeLine& line) { return QVariant(line.newPriceText); }},
              {"accepted", [](const MenuImportPriceChangeLine& line) { return QVariant(line.accepted); }},
              {"canTick", [](const MenuImportPriceChangeLine& line) { return QVariant(line.canTick); }}},
          [](const MenuImportPriceChangeLine& line) { return QString::number(line.index); })),
      categoryChips_(std::make_unique<RowList<MenuImportCategoryChip>>(
          std::vector<RowRole<MenuImportCategoryChip>>{
              {"name", [](const MenuImportCategoryChip& chip) { return QVariant(chip.name); }},
              {"included", [](const MenuImportCategoryChip& chip) { return QVariant(chip.included); }}},
          [](const MenuImportCategoryChip& chip) { return QString::number(chip.index); })) {
  refreshLists();
}

QStringList MenuImportReviewModel::warnings() const { return reviewTexts(state_.warnings()); }

// Both lists are built in the state's order without skipping entries, because a line's or chip's
// row is passed back as its index when it is toggled.
void MenuImportReviewModel::refreshLists() {
  std::vector<MenuImportPriceChangeLine> lines;
  const auto& changes = state_.priceChanges();
  lines.reserve(changes.size());
  for (std::size_t i = 0; i < changes.size(); ++i) {
    const MenuImportPriceChange& change = changes[i];
    const bool read = importedPriceRead(change.newPrice);
    lines.push_back({.index = int(i),
                     .name = reviewText(change.name),
                     .categoryName = isBlankName(change.categoryName) ? QString() : reviewText(change.categoryName),
                     .oldPrice = change.oldPrice,
                     .newPrice = change.newPrice,
                     .newPriceRead = read,
                     .newPriceText = read ? QString() : kPriceNotRead,
                     .accepted = state_.priceChangeAccepted(int(i)),
                     .canTick = state_.priceChangeCanBeTicked(int(i))});
  }
  priceChanges_->replace(std::move(lines));
  std::vector<MenuImportCategoryChip> chips;
  chips.reserve(state_.categories().size());
  // The chip's index is the list's size before the push, so the first chip gets 0.
  for (const auto& category : state_.categories())
    chips.push_back({.index = int(chips.size()), .name = reviewText(category.name), .included = category.included});
  categoryChips_->replace(std::move(chips));
}

QVariantMap MenuImportReviewModel::choiceDetail(const MenuImportChoiceDraft& choice) const {
  QVariantList answers;
  for (const auto& answer : choice.answers)
    answers.append(QVariantMap{{"text", answerChipText(answer)}, {"isDefault", answer.isDefault}});
  // choicePickWords is given a MenuChoice, so the draft is converted first; "Must ask" or
  // "Optional" still comes from the draft itself.
  const MenuChoice asked = choice.toChoice("");
  return QVariantMap{{"name", reviewText(choice.name)},
                     {"pickText", reviewText(choicePickWords(asked)) + " · " + (choice.mustAsk ? "Must ask" : "Optional")},
                     {"answers", answers},
                     {"included", choice.included},
                     {"warnings", reviewTexts(choice.warnings)}};
}

QVariantList MenuImportReviewModel::choiceDetails(const std::vector<MenuImportChoiceDraft>& choices) const {
  QVariantList list;
  for (const auto& choice : choices) list.append(choiceDetail(choice));
  return list;
}

QStringList MenuImportReviewModel::categoryChoices() const { return reviewTexts(state_.categoryChoices()); }

// The common ending of edits that leave a dish in its row. The row is signalled first, then
// changed() makes the summary, the selected text and canImport be read again.
void MenuImportReviewModel::dishEdited(int dish) {
  rows_->dishChanged(dish);
  Q_EMIT changed();
}

void MenuImportReviewModel::setDishIncluded(int dish, bool included) {
  state_.setItemIncluded(dish, included);
  dishEdited(dish);
}

// The row is signalled even when the state keeps the old name, as it does for blank text.
void MenuImportReviewModel::renameDish(int dish, const QString& text) {
  state_.renameItem(dish, text);
  dishEdited(dish);
}

void MenuImportReviewModel::editDishPrice(int dish, const QString& text) {
  state_.editItemPrice(dish, text);
  dishEdited(dish);
}

void MenuImportReviewModel::setUnreadPrice(int dish, const QString& text) {
  state_.setUnreadPrice(dish, text);
  dishEdited(dish);
}

void MenuImportReviewModel::pickCategory(int dish, const QString& name) {
  // A move shifts other rows and headings too, so signalling a single row would not be enough and
  // the whole list is reset.
  if (state_.pickCategory(dish, name.toStdString())) rows_->reset();
  Q_EMIT changed();
}

// The chip shows a copied flag, so the lists are made again before changed(), which also has
// categoryChoices read again.
void MenuImportReviewModel::toggleCategory(int index) {
  state_.toggleCategory(index);
  refreshLists();
  Q_EMIT changed();
}

// The header lists hold nothing about choices, so only the choice's own row is signalled.
void MenuImportReviewModel::toggleChoice(int index) {
  state_.toggleChoice(index);
  rows_->choiceChanged(index);
  Q_EMIT changed();
}

void MenuImportReviewModel::togglePriceChange(int index) {
  state_.togglePriceChange(index);
  refreshLists();
  Q_EMIT changed();
}

// Gives empty text for a price that is not finite or lies beyond the money limit, so
// amountInputText only gets amounts in range. An index outside the items throws.
QString MenuImportReviewModel::inlinePriceText(int dish) const {
  const double price = state_.items().at(std::size_t(dish)).basePrice;
  if (!std::isfinite(price) || std::abs(price) > Money::kLimit) return QString();
  return amountInputText(price);
}

bool MenuImportReviewModel::finish() {
  // Nothing sets finishing_ back, so after a success a further call returns false and leaves the
  // stored result alone.
  if (finishing_) return false;
  if (const auto failure = state_.check()) {
    // The state counts rows without the shared choices: with 2 choices, a failure at its row 4
    // gives focus row 6. Row and field are set before the signal because the screen reads both
    // when it arrives.
    focusRow_ = rows_->choiceRowCount() + failure->row;
    focusField_ = failure->field == MenuImportReviewField::price ? QStringLiteral("price") : QStringLiteral("category");
    Q_EMIT focusRequested();
    return false;
  }
  // The flag and the result are both in place before changed() goes out, so a listener sees
  // canImport false and can already take the review.
  finishing_ = true;
  result_ = state_.review();
  Q_EMIT changed();
  return true;
}

}  // namespace quorvel

/*
 * Turns a dish under edit, together with the watched category and choice lists, into the rows,
 * error texts and flags a dialog binds to, and writes the result back through the menu notifier.
 * Setters that affect the rows end in rebuild(), which recomputes them from the member fields; the
 * plain text setters just emit changed(). The button flows are coroutines that await a prompt, a
 * confirmation or the store, then check a QPointer to the model before touching its members. A
 * save passes saveProblem() before dishToSave() builds the dish, and finished() carries the
 * DishEditorResult that openDishEditor() looks for in the dialog's answer.
 */
#include "features/menu/presentation/dish_editor_model.h"

#include "core/format/bidi_isolate.h"
#include "core/format/text_limits.h"
#include "core/format/decimal_input.h"
#include "core/format/money_format.h"
#include "core/platform/clock_ids.h"
#include "core/providers/known.h"
#include "core/providers/providers.h"
#include "features/menu/models/choice_words.h"
#include "features/menu/models/dish_choices.h"
#include "features/menu/models/menu_rules.h"
#include "features/menu/presentation/choice_picker_model.h"
#include "features/menu/presentation/menu_texts.h"
#include "features/menu/presentation/new_category_prompt.h"
#include "features/menu/providers/menu_derived_providers.h"
#include "features/menu/providers/menu_providers.h"
#include "core/format/money.h"
#include "features/menu/models/dish_choice_picks.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_notify.h"
#include "shared/widgets/confirmation_dialog.h"
#include "shared/widgets/provider_scope.h"
#include "shared/widgets/text_prompt_dialog.h"

#include <algorithm>
#include <memory>

namespace quorvel {
namespace {

// Shared by categoryError() and saveProblem(), so the form and a refused Save say the same.
const QString kNoCategory = QStringLiteral("Choose a category.");
const QString kMissingChoice = QStringLiteral("This choice no longer exists. Remove it from the dish.");

// A row's answers as the card's lines read them.
QVariantList answerMaps(const std::vector<DishAnswerLine>& answers) {
  QVariantList maps;
  maps.reserve(qsizetype(answers.size()));
  // ownPrice is 0 when the dish sets no price of its own, so a reader must look at hasOwn first:
  // an own price of 0 is a real price.
  for (const DishAnswerLine& answer : answers)
    maps.append(QVariantMap{{QStringLiteral("answerId"), answer.answerId},
                            {QStringLiteral("name"), answer.name},
                            {QStringLiteral("hasOwn"), answer.hasOwn},
                            {QStringLiteral("ownPrice"), answer.ownPrice},
                            {QStringLiteral("defaultPrice"), answer.defaultPrice}});
  return maps;
}

// The name is isolated inside the quotes so that a right-to-left name can't reorder the sentence
// built around it.
QString dishNameQuoted(const std::string& name) {
  return QStringLiteral("\"") + isolated(QString::fromStdString(name)) + QStringLiteral("\"");
}

bool holds(const std::vector<std::string>& ids, const std::string& id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Runs when the price prompt is submitted. Text that parses closes the dialog with a double, which
// ownPriceNow() receives as its answer; text that doesn't shows an error and leaves the dialog
// open for another try.
QCoro::Task<void> submitOwnPrice(QPointer<DialogResult> dialog, QString text, AppNotifier notifier) {
  const std::optional<double> price = parsePriceChangeInput(text);
  if (!price) {
    // The problem text is optional, so the general charge message stands in when no specific one
    // is given.
    notifier.error(priceChangeProblem(text, MenuTexts::chargeProblem()).value_or(MenuTexts::chargeProblem()));
    co_return;
  }
  // The QPointer is null if the dialog has been destroyed meanwhile; the price is then dropped.
  if (dialog) dialog->close(*price);
}

// Undo of a delete: saves the whole dish again under its old id. It takes its arguments by value
// because it runs from the undo toast, after the editor's model is gone.
QCoro::Task<void> restoreDeletedDish(std::shared_ptr<MenuNotifier> dishes, AppNotifier notifier, MenuItemModel dish) {
  const QString name = dishNameQuoted(dish.name);
  AppNotifier::Work work = [dishes, dish]() -> QCoro::Task<void> { co_await dishes->saveItem(dish); };
  auto running = notifier.run(std::move(work), QStringLiteral("Couldn't restore ") + name + QStringLiteral(". Add it again."),
                              name + QStringLiteral(" restored."));
  co_await std::move(running);
}

}  // namespace

QString fromCategoryLabel(const QString& categoryName) { return QStringLiteral("from ") + categoryName; }

// Only exactly 1 takes the singular: "1 choice", but "0 choices" and "2 choices".
QString choiceCountText(std::int64_t n) {
  return QString::number(n) + QStringLiteral(" choice") + (n == 1 ? QString() : QStringLiteral("s"));
}

// Works on a copy and leaves `prices` untouched, so the caller assigns the result.
ChoicePrices withOwnPrice(const ChoicePrices& prices, const std::string& choiceId, const std::string& answerId,
                          std::optional<double> price, double defaultPrice) {
  ChoicePrices next = prices;
  const AnswerPrices* found = prices.find(choiceId);
  AnswerPrices answers = found ? *found : AnswerPrices{};
  // Compared in whole pence, not as doubles, so tiny differences don't count. With a default of
  // 1.50, an own price of 1.50 erases the entry, while 0 is kept as a real own price (0 against
  // 150 pence). With a default of 0, a price of 0 erases it.
  if (!price || Money::pence(*price) == Money::pence(defaultPrice))
    answers.erase(answerId);
  else
    answers.set(answerId, Money::round(*price));
  // Keeps the rule that a choice is in the map only while at least one of its answers has an own
  // price.
  if (answers.empty())
    next.erase(choiceId);
  else
    next.set(choiceId, std::move(answers));
  return next;
}

// Both row lists get this object as parent, which deletes them; the members are plain pointers and
// must not be deleted by hand.
DishEditorModel::DishEditorModel(ProviderContainer* container, std::optional<MenuItemModel> existing, QObject* parent)
    : ScreenModel(parent),
      existing_(std::move(existing)),
      categoryOptions_(new RowList<DishCategoryOption>(
          std::vector<RowRole<DishCategoryOption>>{
              {"id", [](const DishCategoryOption& option) { return QVariant(option.id); }},
              {"name", [](const DishCategoryOption& option) { return QVariant(option.name); }}},
          [](const DishCategoryOption& option) { return option.id; }, this)),
      rows_(new RowList<DishChoiceLine>(
          std::vector<RowRole<DishChoiceLine>>{
              {"key", [](const DishChoiceLine& row) { return QVariant(row.key()); }},
              {"kind", [](const DishChoiceLine& row) { return QVariant(row.own ? QStringLiteral("own") : QStringLiteral("category")); }},
              {"choiceId", [](const DishChoiceLine& row) { return QVariant(row.choiceId); }},
              {"title", [](const DishChoiceLine& row) { return QVariant(row.title); }},
              {"summary", [](const DishChoiceLine& row) { return QVariant(row.summary); }},
              {"usage", [](const DishChoiceLine& row) { return QVariant(row.usage); }},
              {"missing", [](const DishChoiceLine& row) { return QVariant(row.missing); }},
              {"missingError", [](const DishChoiceLine& row) { return QVariant(row.error); }},
              {"answers", [](const DishChoiceLine& row) { return QVariant(answerMaps(row.answers)); }}},
          [](const DishChoiceLine& row) { return row.key(); }, this)) {
  // These fields are filled before useContainer() because rebuild() reads the category, the choice
  // ids and the prices, and the list watchers may call it from then on.
  if (existing_) {
    name_ = QString::fromStdString(existing_->name);
    priceText_ = amountInputText(existing_->basePrice);
    description_ = QString::fromStdString(existing_->description);
    isAvailable_ = existing_->isAvailable;
    choiceIds_.assign(existing_->choiceIds.begin(), existing_->choiceIds.end());
    categoryId_ = existing_->categoryId;
    choicePrices_ = existing_->choicePrices;
  }
  useContainer(container);
  // While one of the three lists is still outstanding, listsChanged() builds nothing, so this call
  // makes the first rows. They read "Loading..." where the choices haven't arrived.
  if (!listsKnown()) rebuild();
}

DishEditorModel::~DishEditorModel() = default;

// Gives a copy, so callers hold no pointer into the provider's value. No container, a list not
// known yet and an id not in the list all give nullopt: setOwnPrice() then takes 0 as the default,
// and the prompts show an empty answer name.
std::optional<MenuChoice> DishEditorModel::knownChoice(const std::string& id) const {
  if (!container()) return std::nullopt;
  const auto choices = choicesById_.value();
  if (factState(choices) != FactState::known) return std::nullopt;
  const auto found = choices.value().find(id);
  if (found == choices.value().end()) return std::nullopt;
  return found->second;
}

// Recomputes both row lists and the flags from scratch, so it can be called after a change to any
// field or list it reads, in any load state.
void DishEditorModel::rebuild() {
  // Reset first because rowOf() can only turn it on; otherwise a removed missing choice would go
  // on blocking the form.
  anyMissing_ = false;
  std::optional<MenuCategoryModel> category;
  // Starts as loading so that, without a container, the dish's own choices still get rows. It
  // stays in scope to the end because rowOf() points into it.
  AsyncValue<std::map<std::string, MenuChoice>> choices = AsyncValue<std::map<std::string, MenuChoice>>::loading();
  std::vector<DishCategoryOption> options;
  if (container()) {
    const auto categories = categoriesById_.value();
    if (factState(categories) == FactState::known) {
      const auto found = categories.value().find(categoryId_);
      // Copied out, because `categories` ends with this block while the category is needed for the
      // rows below.
      if (found != categories.value().end()) category = found->second;
    }
    choices = choicesById_.value();
    const auto listed = categoryList_.value();
    if (factState(listed) == FactState::known) {
      for (const MenuCategoryModel& each : listed.value())
        options.push_back({QString::fromStdString(each.id), QString::fromStdString(each.name)});
    }
  }
  categoryOptions_->replace(std::move(options));
  const FactState choicesState = factState(choices);
  const QString categoryName = category ? QString::fromStdString(category->name) : QString();

  // Builds one row. `own` tells whether the dish lists the choice itself or has it from its
  // category, which decides the row's key and its usage label.
  auto rowOf = [&](const std::string& id, bool own) {
    DishChoiceLine row;
    row.own = own;
    row.choiceId = QString::fromStdString(id);
    const MenuChoice* choice = nullptr;
    // A choice counts as missing only once the list has been read and lacks the id. While the list
    // is loading or has failed, the row just says so and doesn't set the error.
    if (choicesState == FactState::failed) {
      row.title = QStringLiteral("Couldn't load this choice.");
    } else if (choicesState == FactState::loading) {
      row.title = QStringLiteral("Loading...");
    } else {
      const auto found = choices.value().find(id);
      if (found == choices.value().end()) {
        row.title = QStringLiteral("Missing choice");
        row.missing = true;
        row.error = kMissingChoice;
      } else {
        choice = &found->second;
        row.title = QString::fromStdString(choice->name);
      }
    }
    anyMissing_ = anyMissing_ || row.missing;
    // A category row names its category. An own row gets a label only if the category asks the
    // same choice too; otherwise its usage stays empty.
    if (!own) row.usage = fromCategoryLabel(categoryName);
    else if (category && holds(std::vector<std::string>(category->choiceIds.begin(), category->choiceIds.end()), id))
      row.usage = QString::fromStdString(bothWaysLabel(category->name));
    if (choice) {
      row.summary = QString::fromStdString(choiceSummary(*choice));
      const AnswerPrices* ownPrices = choicePrices_.find(id);
      for (const ChoiceAnswer& answer : choice->answers) {
        // A null pointer means the default applies. Whether a price exists is kept apart from its
        // amount, so an own price of 0 gives hasOwn true and ownPrice 0.
        const double* price = ownPrices ? ownPrices->find(answer.id) : nullptr;
        row.answers.push_back({QString::fromStdString(answer.id), QString::fromStdString(answer.name), price != nullptr,
                               price ? *price : 0.0, answer.priceDelta});
      }
    }
    return row;
  };

  // The category's rows come first, without the ids the dish lists itself, so a choice both ask
  // appears once, as an own row. Category {a, b} and own {b, c} give category-a, own-b, own-c.
  std::vector<DishChoiceLine> rows;
  if (category)
    for (const std::string& id : category->choiceIds)
      if (!holds(choiceIds_, id)) rows.push_back(rowOf(id, false));
  for (const std::string& id : choiceIds_) rows.push_back(rowOf(id, true));
  noChoices_ = rows.empty();
  rows_->replace(std::move(rows));
  // Sent after both row lists and the flags are up to date, so handlers that read them back see
  // one consistent state.
  Q_EMIT rowsChanged();
  Q_EMIT changed();
}

// As the category's rows come first, this is also the index of the first own row. moveChoice()
// counts in choiceIds_, so a row's place there is its row index less this count: with 1 category
// row, row 2 is choiceIds_[1].
int DishEditorModel::categoryRowCount() const {
  const std::vector<DishChoiceLine>& rows = rows_->rows();
  return int(std::count_if(rows.begin(), rows.end(), [](const DishChoiceLine& row) { return !row.own; }));
}

QString DishEditorModel::nameError() const {
  return QString::fromStdString(dishNameProblem(name_.toStdString()).value_or(std::string()));
}

// Gives -1 when the dish's category isn't among the options, which includes the time before the
// list is known, since rebuild() then leaves the options empty.
int DishEditorModel::categoryIndex() const {
  const QString wanted = QString::fromStdString(categoryId_);
  const std::vector<DishCategoryOption>& options = categoryOptions_->rows();
  for (std::size_t i = 0; i < options.size(); ++i) {
    if (options[i].id == wanted) return int(i);
  }
  return -1;
}

// Also set while the categories are loading or failed, as there is no index yet; categoryNote()
// tells those cases apart.
QString DishEditorModel::categoryError() const { return categoryIndex() < 0 ? kNoCategory : QString(); }

QString DishEditorModel::categoryNote() const {
  if (!container()) return QStringLiteral("Still loading. Try again.");
  switch (factState(categoryList_.value())) {
    case FactState::failed: return QStringLiteral("Couldn't load the categories.");
    case FactState::loading: return QStringLiteral("Still loading. Try again.");
    default: return {};
  }
}

QString DishEditorModel::priceError() const { return priceProblem(priceText_).value_or(QString()); }

QString DishEditorModel::priceReading() const { return priceReadNote(priceText_).value_or(QString()); }

// Uses the same check and limit as saveProblem(), so a text the form accepts isn't refused for its
// length on Save.
QString DishEditorModel::descriptionError() const {
  return textTooLong(description_, textLimits::description).value_or(QString());
}

QString DishEditorModel::missingChoiceError() const { return anyMissing_ ? kMissingChoice : QString(); }

// No rebuild: the rows don't depend on the name. The same goes for the price text, description and
// availability.
void DishEditorModel::setName(const QString& name) {
  name_ = name;
  Q_EMIT changed();
}

// Needs a rebuild because the category supplies rows and usage labels. The id is stored unchecked;
// one that isn't listed shows up through categoryError().
void DishEditorModel::setCategory(const QString& id) {
  categoryId_ = id.toStdString();
  rebuild();
}

void DishEditorModel::setPriceText(const QString& text) {
  priceText_ = text;
  Q_EMIT changed();
}

void DishEditorModel::setDescription(const QString& text) {
  description_ = text;
  Q_EMIT changed();
}

void DishEditorModel::setAvailable(bool available) {
  isAvailable_ = available;
  Q_EMIT changed();
}

// A `from` out of range is ignored, while `to` is clamped after the removal. In [a, b, c], moving
// 0 to 2 leaves [b, c] and inserts at 2, giving [b, c, a]; a `to` of 9 gives the same. Both count
// own choices, not rows.
void DishEditorModel::moveChoice(int from, int to) {
  if (from < 0 || from >= int(choiceIds_.size())) return;
  // Copied before the erase, which would leave a reference to the element pointing at something
  // else.
  const std::string id = choiceIds_[from];
  choiceIds_.erase(choiceIds_.begin() + from);
  to = std::clamp(to, 0, int(choiceIds_.size()));
  choiceIds_.insert(choiceIds_.begin() + to, id);
  rebuild();
}

void DishEditorModel::setOwnPrice(const QString& choiceId, const QString& answerId, const QVariant& price) {
  const std::string choiceKey = choiceId.toStdString();
  const std::string answerKey = answerId.toStdString();
  double defaultPrice = 0;
  if (const std::optional<MenuChoice> choice = knownChoice(choiceKey))
    for (const ChoiceAnswer& answer : choice->answers)
      if (answer.id == answerKey) defaultPrice = answer.priceDelta;
  // An invalid or null variant means "no own price" and makes withOwnPrice() erase the entry;
  // useDefaultNow() relies on this.
  const std::optional<double> value = price.isValid() && !price.isNull() ? std::optional(price.toDouble()) : std::nullopt;
  choicePrices_ = withOwnPrice(choicePrices_, choiceKey, answerKey, value, defaultPrice);
  rebuild();
}

// Tests against the growing list, so repeats within `ids` are dropped too: [a] plus [b, b, a]
// gives [a, b].
void DishEditorModel::addChoices(const std::vector<std::string>& ids) {
  for (const std::string& id : ids)
    if (!holds(choiceIds_, id)) choiceIds_.push_back(id);
  rebuild();
}

// Takes the id off the dish's own list only. If the category asks the same choice, the rebuild
// shows it as a category row. Its entry in choicePrices_ stays, so adding the choice again in this
// session brings its own prices back.
void DishEditorModel::removeChoice(const std::string& id) {
  std::erase(choiceIds_, id);
  rebuild();
}

// Load states are checked first, as the category can't be judged without its list; then the
// fields, and the choices last. A null container is caught here, which saveNow() counts on when it
// reads the notifier.
std::optional<QString> DishEditorModel::saveProblem() const {
  if (!container()) return QStringLiteral("Still loading. Try again.");
  const FactState listState = factState(categoryList_.value());
  if (listState == FactState::failed) return QStringLiteral("Couldn't load the categories. Try again.");
  if (listState == FactState::loading) return QStringLiteral("Still loading. Try again.");
  if (const Problem problem = dishNameProblem(name_.toStdString())) return QString::fromStdString(*problem);
  // Held in a local because `category` points into it until the end of the method.
  const auto categories = categoriesById_.value();
  const MenuCategoryModel* category = nullptr;
  if (factState(categories) == FactState::known) {
    const auto found = categories.value().find(categoryId_);
    if (found != categories.value().end()) category = &found->second;
  }
  if (!category) return kNoCategory;
  if (const auto problem = priceProblem(priceText_)) return problem;
  if (const auto problem = textTooLong(description_, textLimits::description)) return problem;
  const auto choices = choicesById_.value();
  // Checked only against a known list: while the choices are loading or failed, none can be called
  // missing, so they don't hold up the save.
  if (factState(choices) == FactState::known) {
    MenuItemModel dish;
    dish.choiceIds = choiceIds_;
    for (const std::string& id : dishChoiceIds(dish, category))
      if (!choices.value().count(id)) return kMissingChoice;
  }
  return std::nullopt;
}

// Does no checking of its own: a price that doesn't parse becomes 0, so saveProblem() has to pass
// first. Name and description are trimmed here, not while typing.
MenuItemModel DishEditorModel::dishToSave(std::string id) const {
  const MenuCategoryModel* category = nullptr;
  AsyncValue<MenuCategoriesById> categories = categoriesById_.value();
  if (factState(categories) == FactState::known) {
    const auto found = categories.value().find(categoryId_);
    if (found != categories.value().end()) category = &found->second;
  }
  MenuItemModel dish;
  dish.id = std::move(id);
  dish.name = name_.trimmed().toStdString();
  dish.categoryId = category ? category->id : categoryId_;
  dish.basePrice = parsePriceInput(priceText_).value_or(0);
  dish.isAvailable = isAvailable_;
  dish.description = description_.trimmed().toStdString();
  dish.choiceIds = choiceIds_;
  MenuItemModel asked = dish;
  const std::vector<std::string> ids = dishChoiceIds(asked, category);
  const auto choices = choicesById_.value();
  // Tells the pruning which answers a choice has. With a known list, a choice that isn't in it
  // gives an empty set; without one, each lookup gives nullopt, meaning "can't tell", so that an
  // unloaded list isn't taken for choices without answers.
  AnswersOf answersOf;
  if (factState(choices) == FactState::known) {
    // Captures `choices` by reference, so it must not outlive this call.
    answersOf = [&choices](const std::string& choiceId) -> std::optional<std::set<std::string>> {
      std::set<std::string> answers;
      const auto found = choices.value().find(choiceId);
      if (found != choices.value().end())
        for (const ChoiceAnswer& answer : found->second.answers) answers.insert(answer.id);
      return answers;
    };
  } else {
    answersOf = [](const std::string&) -> std::optional<std::set<std::string>> { return std::nullopt; };
  }
  dish.choicePrices = prunedChoicePrices(choicePrices_, ids, answersOf);
  return dish;
}

void DishEditorModel::save(QQuickItem* context) {
  if (saving_) return;
  // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
  // handle. The other button methods do the same.
  saveNow(QPointer<QQuickItem>(context));
}

QCoro::Task<void> DishEditorModel::saveNow(QPointer<QQuickItem> context) {
  QPointer<DishEditorModel> self(this);
  // Taken before the await, so the outcome can be reported without going back to the item.
  const AppNotifier notifier = AppNotifier::forItem(context);
  // Repeated from save() because this coroutine is public and can be started directly.
  if (saving_) co_return;
  if (const auto problem = saveProblem()) {
    notifier.error(*problem);
    co_return;
  }
  // Built once, before the await: what is stored and what finished() reports are the same
  // snapshot, whatever is typed meanwhile. An existing dish keeps its id; a new one takes a clock
  // id.
  const MenuItemModel dish = dishToSave(existing_ ? existing_->id : std::to_string(nextClockIdMicros()));
  // Set before the work starts, so a second press returns early instead of saving twice; a new
  // dish would otherwise get a second id.
  saving_ = true;
  Q_EMIT changed();
  std::shared_ptr<MenuNotifier> dishes = container()->read(menuProvider.notifier());
  // Captures the notifier and the dish by value, not the model, so the write doesn't depend on the
  // editor staying open.
  AppNotifier::Work work = [dishes, dish]() -> QCoro::Task<void> { co_await dishes->saveItem(dish); };
  auto running = notifier.run(std::move(work), QStringLiteral("Couldn't save the menu item. Try again."));
  const bool saved = co_await std::move(running);
  // The model may have been destroyed during the save; no member may be touched past this point
  // without this check.
  if (!self) co_return;
  saving_ = false;
  Q_EMIT changed();
  // After a failure finished() isn't sent and saving_ is off again, so the user can retry with the
  // fields as they were.
  if (saved) Q_EMIT finished(QVariant::fromValue(DishEditorResult{false, dish}));
}

void DishEditorModel::addNewCategory(QQuickItem* context) { addNewCategoryNow(QPointer<QQuickItem>(context)); }

QCoro::Task<void> DishEditorModel::addNewCategoryNow(QPointer<QQuickItem> context) {
  QPointer<DishEditorModel> self(this);
  if (!container()) co_return;
  auto prompting = promptNewCategory(context, container());
  const std::optional<std::string> id = co_await std::move(prompting);
  // Cancelling, or an empty id, leaves the category as it was.
  if (!self || !id || id->empty()) co_return;
  categoryId_ = *id;
  // If the lists don't hold the new category yet, categoryIndex() is -1 until listsChanged()
  // rebuilds with it.
  rebuild();
}

void DishEditorModel::addChoice(QQuickItem* context) { addChoiceNow(QPointer<QQuickItem>(context)); }

QCoro::Task<void> DishEditorModel::addChoiceNow(QPointer<QQuickItem> context) {
  QPointer<DishEditorModel> self(this);
  // Leaves out the dish's own choices and, if the categories are known, those its category asks
  // already, so the picker offers only what would be new.
  std::set<std::string> leaveOut(choiceIds_.begin(), choiceIds_.end());
  if (container()) {
    const auto categories = categoriesById_.value();
    if (factState(categories) == FactState::known) {
      const auto found = categories.value().find(categoryId_);
      if (found != categories.value().end()) leaveOut.insert(found->second.choiceIds.begin(), found->second.choiceIds.end());
    }
  }
  auto picking = pickChoices(context, std::move(leaveOut));
  const std::optional<std::vector<std::string>> picked = co_await std::move(picking);
  if (!self || !picked) co_return;
  // addChoices() drops duplicates again, as the dish's list may have changed while the picker was
  // open.
  addChoices(*picked);
}

void DishEditorModel::askRemoveChoice(QQuickItem* context, const QString& choiceId) {
  removeChoiceNow(QPointer<QQuickItem>(context), choiceId.toStdString());
}

// The id is taken by value: a reference could dangle once the coroutine suspends and its caller
// returns.
QCoro::Task<void> DishEditorModel::removeChoiceNow(QPointer<QQuickItem> context, std::string choiceId) {
  QPointer<DishEditorModel> self(this);
  QString title = QStringLiteral("Missing choice");
  for (const DishChoiceLine& row : rows_->rows()) {
    if (row.choiceId.toStdString() == choiceId) title = row.title;
  }
  RiskQuestion question{QStringLiteral("Remove from this dish?"),
                        QStringLiteral("\"") + title + QStringLiteral("\" is taken off this dish only. The choice stays saved."),
                        QStringLiteral("Remove"), QStringLiteral("delete"), nullptr};
  auto asking = confirmRisk(context, question);
  const bool confirmed = co_await std::move(asking);
  if (!self || !confirmed) co_return;
  removeChoice(choiceId);
}

void DishEditorModel::askOwnPrice(QQuickItem* context, const QString& choiceId, const QString& answerId) {
  ownPriceNow(QPointer<QQuickItem>(context), choiceId.toStdString(), answerId.toStdString());
}

QCoro::Task<void> DishEditorModel::ownPriceNow(QPointer<QQuickItem> context, std::string choiceId, std::string answerId) {
  QPointer<DishEditorModel> self(this);
  QString answerName;
  if (const std::optional<MenuChoice> choice = knownChoice(choiceId))
    for (const ChoiceAnswer& answer : choice->answers)
      if (answer.id == answerId) answerName = QString::fromStdString(answer.name);
  const AppNotifier notifier = AppNotifier::forItem(context);
  // Copies the notifier into the callback, which runs later, once per submit, while this coroutine
  // waits for the dialog's answer.
  PromptSubmit submit = [notifier](QPointer<DialogResult> dialog, QString text) {
    return submitOwnPrice(std::move(dialog), std::move(text), notifier);
  };
  TextPromptOptions options;
  options.hintText = QStringLiteral("e.g. 1.50");
  auto prompting = showTextPromptDialog(context, QStringLiteral("Set Price"), QStringLiteral("Price on this dish"),
                                        MenuTexts::chargeProblem(), std::move(submit), QStringLiteral("Own Price: ") + answerName,
                                        std::move(options));
  const std::optional<QVariant> price = co_await std::move(prompting);
  if (!self || !price) co_return;
  // Entering the default price itself leaves no own price, since withOwnPrice() erases an equal
  // amount.
  setOwnPrice(QString::fromStdString(choiceId), QString::fromStdString(answerId), *price);
}

void DishEditorModel::askUseDefaultPrice(QQuickItem* context, const QString& choiceId, const QString& answerId) {
  useDefaultNow(QPointer<QQuickItem>(context), choiceId.toStdString(), answerId.toStdString());
}

QCoro::Task<void> DishEditorModel::useDefaultNow(QPointer<QQuickItem> context, std::string choiceId, std::string answerId) {
  QPointer<DishEditorModel> self(this);
  QString answerName;
  if (const std::optional<MenuChoice> choice = knownChoice(choiceId))
    for (const ChoiceAnswer& answer : choice->answers)
      if (answer.id == answerId) answerName = QString::fromStdString(answer.name);
  RiskQuestion question{QStringLiteral("Use the default price?"),
                        QStringLiteral("\"") + answerName + QStringLiteral("\" goes back to the default price on this dish."),
                        QStringLiteral("Use Default Price"), QStringLiteral("undo"), nullptr};
  auto asking = confirmRisk(context, question);
  const bool confirmed = co_await std::move(asking);
  if (!self || !confirmed) co_return;
  // The empty variant stands for "no own price", so the answer falls back to its default.
  setOwnPrice(QString::fromStdString(choiceId), QString::fromStdString(answerId), QVariant());
}

void DishEditorModel::askDelete(QQuickItem* context) { deleteNow(QPointer<QQuickItem>(context)); }

QCoro::Task<void> DishEditorModel::deleteNow(QPointer<QQuickItem> context) {
  QPointer<DishEditorModel> self(this);
  // A new dish has nothing stored to delete, and a running save must finish first.
  if (!existing_ || saving_ || !container()) co_return;
  // The dish as it was opened, not with the edits in the form: this is what the undo puts back.
  const MenuItemModel dish = *existing_;
  RiskQuestion question{QStringLiteral("Delete menu item?"),
                        dishNameQuoted(dish.name) + QStringLiteral(" will be removed from the menu. Past orders are not changed."),
                        QStringLiteral("Delete Item"), QStringLiteral("delete"), nullptr};
  auto asking = confirmRisk(context, question);
  const bool confirmed = co_await std::move(asking);
  // The container is checked again because it may have gone while the question was open.
  if (!self || !confirmed || !container()) co_return;
  // Shares the flag with saving, so Save is refused while the delete runs.
  saving_ = true;
  Q_EMIT changed();
  std::shared_ptr<MenuNotifier> dishes = container()->read(menuProvider.notifier());
  const AppNotifier notifier = AppNotifier::forItem(context);
  AppNotifier::Work work = [dishes, id = dish.id]() -> QCoro::Task<void> { co_await dishes->deleteItem(id); };
  auto running = notifier.run(std::move(work), QStringLiteral("Couldn't delete the menu item. Try again."));
  const bool deleted = co_await std::move(running);
  if (!self) co_return;
  saving_ = false;
  Q_EMIT changed();
  if (deleted) Q_EMIT finished(QVariant::fromValue(DishEditorResult{true, dish}));
}

QCoro::Task<void> openDishEditor(QPointer<QQuickItem> context, std::optional<MenuItemModel> dish) {
  if (!context) co_return;
  ProviderContainer* container = provider_scope::containerOf(context);
  // Returns without a message when the menu can't be edited now, so callers needn't check first.
  if (!container || container->isDisposed() || !container->read(menuEditableProvider)) co_return;
  // Read up front and kept by shared pointer, because the undo below may run long after this
  // coroutine has ended.
  std::shared_ptr<MenuNotifier> dishes = container->read(menuProvider.notifier());
  // Noted before `dish` is moved into the model; it picks the wording of the success message.
  const bool isNew = !dish;
  // Owned by this coroutine's frame, so the model lives until the dialog has answered and the
  // outcome is shown. The dialog gets a bare pointer and doesn't own it.
  auto model = std::make_unique<DishEditorModel>(container, std::move(dish));
  auto showing = showAppDialog(context, {QStringLiteral("Quorvel.Menu"), QStringLiteral("DishEditorDialog")},
                               {{QStringLiteral("model"), QVariant::fromValue<QObject*>(model.get())}});
  const std::optional<QVariant> answer = co_await std::move(showing);
  // A dialog closed without a DishEditorResult was cancelled, and with the context gone there is
  // nowhere to show a message.
  if (!context || !answer || !answer->canConvert<DishEditorResult>()) co_return;
  const DishEditorResult result = answer->value<DishEditorResult>();
  if (result.deleted) {
    const AppNotifier notifier = AppNotifier::forItem(context);
    const MenuItemModel deleted = result.dish;
    // Captures by value, as the undo can be pressed after the model and this frame are gone.
    showAppUndo(context, dishNameQuoted(deleted.name) + QStringLiteral(" deleted."),
                [dishes, notifier, deleted] { restoreDeletedDish(dishes, notifier, deleted); });
  } else {
    showAppSuccess(context, isNew ? QStringLiteral("Menu item added.") : QStringLiteral("Menu item updated."));
  }
}

}  // namespace quorvel

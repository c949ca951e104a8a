#include "features/menu/presentation/menu_choices_tab_model.h"

#include "core/data/business/business_settings_provider.h"
#include "core/providers/known.h"
#include "features/menu/models/choice_words.h"
#include "features/menu/models/dish_choices.h"
#include "features/menu/presentation/choice_editor_model.h"
#include "features/menu/presentation/menu_choice_rules.h"
#include "features/menu/presentation/menu_page_texts.h"
#include "features/menu/presentation/menu_tab_listening.h"
#include "features/menu/providers/menu_derived_providers.h"
#include "features/menu/providers/menu_providers.h"
#include "shared/widgets/app_notify.h"
#include "shared/widgets/async_data_view.h"
#include "shared/widgets/confirmation_dialog.h"
#include "shared/widgets/price_text.h"

#include <QQuickItem>
#include <QVariantMap>

#include <algorithm>

namespace quorvel {

namespace {

bool listsChoiceId(const SharedList<std::string>& ids, const std::string& id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

QCoro::Task<void> setUsageWork(std::shared_ptr<MenuChoiceNotifier> notifier, std::string id,
                               std::vector<std::string> categoriesOn, std::vector<std::string> dishesOn,
                               std::vector<std::string> categoriesOff, std::vector<std::string> dishesOff,
                               std::shared_ptr<ChoiceUsageCounts> counts) {
  *counts = co_await notifier->setChoiceUsage(std::move(id), std::move(categoriesOn), std::move(dishesOn),
                                              std::move(categoriesOff), std::move(dishesOff));
}

QCoro::Task<void> deleteChoiceWork(std::shared_ptr<MenuChoiceNotifier> notifier, std::string id) {
  co_await notifier->deleteChoice(std::move(id));
}

QCoro::Task<void> editChoiceWork(QPointer<QQuickItem> context, MenuChoice choice) {
  co_await showChoiceEditor(context, std::move(choice));
}

QCoro::Task<bool> runChoiceDelete(AppNotifier notify, std::shared_ptr<MenuChoiceNotifier> notifier, std::string id,
                                  QString success) {
  AppNotifier::Work work = [notifier, id] { return deleteChoiceWork(notifier, id); };
  co_return co_await notify.run(work, QStringLiteral("Couldn't delete the choice. Try again."), success);
}

}  // namespace

MenuChoicesTabModel::MenuChoicesTabModel(QObject* parent)
    : QObject(parent),
      draftRegistration_(UnsavedDraft::menuChoice,
                         DraftCheck{this, [self = QPointer<MenuChoicesTabModel>(this)] { return self && self->hasChanges_; }}) {
  listsFact_.setLoading();
}

MenuChoicesTabModel::~MenuChoicesTabModel() = default;

QVariantMap MenuChoicesTabModel::texts() {
  return {{QStringLiteral("noChoices"), QStringLiteral("No choices yet.")},
          {QStringLiteral("emptyTitle"), QStringLiteral("Choice")},
          {QStringLiteral("editChoice"), QStringLiteral("Edit Choice")},
          {QStringLiteral("inCategories"), QStringLiteral("Every dish in these categories")},
          {QStringLiteral("noCategories"), QStringLiteral("No categories yet.")},
          {QStringLiteral("alsoOnDishes"), QStringLiteral("Also on these dishes")},
          {QStringLiteral("alsoOnDishesHint"), QStringLiteral("Dishes that ask it themselves, whatever their category.")},
          {QStringLiteral("searchDishes"), QStringLiteral("Search dishes...")},
          {QStringLiteral("deleteChoice"), QStringLiteral("Delete Choice")},
          {QStringLiteral("cancel"), QStringLiteral("Cancel")},
          {QStringLiteral("save"), QStringLiteral("Save")}};
}

QQuickItem* MenuChoicesTabModel::context() const { return qobject_cast<QQuickItem*>(parent()); }

void MenuChoicesTabModel::follow(ProviderContainer* container) {
  if (container && container == followed_ && !subscriptions_.empty()) return;
  subscriptions_.clear();
  draftRegistration_.follow(container);
  followed_ = container;
  if (!container) return;
  {
    const SubscribingScope subscribing(subscribing_);
    auto keep = [this](auto member) { return keepAndRebuild(this, member, &MenuChoicesTabModel::rebuild); };
    subscriptions_.push_back(container->listen(menuChoicesProvider, keep(&MenuChoicesTabModel::choiceValue_), true));
    subscriptions_.push_back(container->listen(menuProvider, keep(&MenuChoicesTabModel::dishValue_), true));
    subscriptions_.push_back(container->listen(menuCategoriesProvider, keep(&MenuChoicesTabModel::categoryValue_), true));
    subscriptions_.push_back(container->listen(menuEditableProvider, keep(&MenuChoicesTabModel::editable_), true));
    subscriptions_.push_back(container->listen(knownBusinessSettingsProvider, keep(&MenuChoicesTabModel::settings_), true));
  }
  rebuild();
}

void MenuChoicesTabModel::rebuild() {
  if (subscribing_) return;
  // The dishes and categories first, then the choices with that pair.
  const auto all = bothKnown(bothKnown(dishValue_, categoryValue_), choiceValue_);
  switch (factState(all)) {
    case FactState::failed:
      dishes_.clear();
      categories_.clear();
      choices_.clear();
      listsFact_.setFailed(all.error().error);
      break;
    case FactState::loading:
      dishes_.clear();
      categories_.clear();
      choices_.clear();
      listsFact_.setLoading();
      break;
    case FactState::known: {
      const auto& [pair, choices] = all.value();
      dishes_.assign(pair.first.begin(), pair.first.end());
      categories_.assign(pair.second.begin(), pair.second.end());
      choices_.assign(choices.begin(), choices.end());
      if (!selected_ && !choices_.empty()) selected_ = choices_.front().id;
      if (const MenuChoice* choice = selectedChoice()) {
        settle(*choice);
      } else {
        dropDraft();
      }
      listsFact_.setKnown(true);
      break;
    }
  }
  Q_EMIT changed();
}

const MenuCategoryModel* MenuChoicesTabModel::categoryById(const std::string& id) const {
  for (const MenuCategoryModel& category : categories_) {
    if (category.id == id) return &category;
  }
  return nullptr;
}

const MenuItemModel* MenuChoicesTabModel::dishById(const std::string& id) const {
  for (const MenuItemModel& dish : dishes_) {
    if (dish.id == id) return &dish;
  }
  return nullptr;
}

bool MenuChoicesTabModel::storedOn(const MenuCategoryModel& category) const {
  return selected_ && listsChoiceId(category.choiceIds, *selected_);
}

bool MenuChoicesTabModel::ownOn(const MenuItemModel& dish) const {
  return selected_ && listsChoiceId(dish.choiceIds, *selected_);
}

bool MenuChoicesTabModel::categoryOn(const std::string& categoryId) const {
  const MenuCategoryModel* category = categoryById(categoryId);
  return category && categoryDraft_.shown(categoryId, storedOn(*category));
}

void MenuChoicesTabModel::settle(const MenuChoice&) {
  categoryDraft_.settle(
      [this](const std::string& id) {
        const MenuCategoryModel* category = categoryById(id);
        return category && storedOn(*category);
      },
      [this](const std::string& id) { return categoryById(id) != nullptr; });
  // A dish whose category now carries the choice needs no entry of its own.
  dishDraft_.settle(
      [this](const std::string& id) {
        const MenuItemModel* dish = dishById(id);
        return dish && ownOn(*dish);
      },
      [this](const std::string& id) {
        const MenuItemModel* dish = dishById(id);
        return dish && !categoryOn(dish->categoryId);
      });
  hasChanges_ = !categoryDraft_.empty() || !dishDraft_.empty();
}

void MenuChoicesTabModel::dropDraft() {
  categoryDraft_.clear();
  dishDraft_.clear();
  hasChanges_ = false;
}

const MenuChoice* MenuChoicesTabModel::selectedChoice() const {
  if (!selected_) return nullptr;
  for (const MenuChoice& choice : choices_) {
    if (choice.id == *selected_) return &choice;
  }
  return nullptr;
}

QVariantList MenuChoicesTabModel::rows() const {
  QVariantList list;
  list.reserve(static_cast<qsizetype>(choices_.size()));
  for (const MenuChoice& choice : choices_) {
    const ChoiceUse use = choiceUseOf(choice.id, dishes_, categories_);
    const QString id = QString::fromStdString(choice.id);
    list.append(QVariantMap{{QStringLiteral("id"), id},
                            {QStringLiteral("name"), QString::fromStdString(choice.name)},
                            {QStringLiteral("subtitle"), choiceUsedWhere(use.categoryNames, use.ownDishes)},
                            {QStringLiteral("selected"), selected_ && *selected_ == choice.id},
                            {QStringLiteral("key"), QStringLiteral("choice-row-") + id}});
  }
  return list;
}

QString MenuChoicesTabModel::emptyMessage() const {
  if (choices_.empty()) return QStringLiteral("No choices yet. Tap New Choice to make the first one.");
  if (!selectedChoice()) return QStringLiteral("This choice was deleted on another tablet. Choose another.");
  return {};
}

QString MenuChoicesTabModel::detailKey() const {
  return selected_ ? QStringLiteral("choice-form-") + QString::fromStdString(*selected_) : QString();
}

QString MenuChoicesTabModel::choiceName() const {
  const MenuChoice* choice = selectedChoice();
  return choice ? QString::fromStdString(choice->name) : QString();
}

QString MenuChoicesTabModel::summary() const {
  const MenuChoice* choice = selectedChoice();
  return choice ? QString::fromStdString(choiceSummary(*choice)) : QString();
}

QVariantList MenuChoicesTabModel::answers() const {
  QVariantList list;
  const MenuChoice* choice = selectedChoice();
  if (!choice) return list;
  // The price part reads the currency as an async text: empty while the settings load.
  int currency = AsyncFact::Loading;
  QString symbol;
  if (factState(settings_) == FactState::known) {
    currency = AsyncFact::Known;
    symbol = QString::fromStdString(settings_.value().currencySymbol);
  } else if (factState(settings_) == FactState::failed) {
    currency = AsyncFact::Failed;
  }
  for (const ChoiceAnswer& answer : choice->answers) {
    const QString name = QString::fromStdString(answer.name);
    const QString text =
        answer.priceDelta == 0 ? name : name + QStringLiteral(" ") + priceLine(currency, symbol, answer.priceDelta, true);
    list.append(QVariantMap{{QStringLiteral("text"), text}});
  }
  return list;
}

QVariantList MenuChoicesTabModel::categoryChips() const {
  QVariantList list;
  for (const MenuCategoryModel& category : categories_) {
    const QString id = QString::fromStdString(category.id);
    list.append(QVariantMap{{QStringLiteral("id"), id},
                            {QStringLiteral("name"), QString::fromStdString(category.name)},
                            {QStringLiteral("selected"), categoryOn(category.id)},
                            {QStringLiteral("key"), QStringLiteral("choice-category-") + id}});
  }
  return list;
}

QString MenuChoicesTabModel::categoriesHint() const {
  QStringList names;
  for (const MenuCategoryModel& category : categories_) {
    if (categoryOn(category.id)) names.append(QString::fromStdString(category.name));
  }
  return choiceCategoriesHint(names);
}

QVariantList MenuChoicesTabModel::dishLines() const {
  QVariantList list;
  if (!selectedChoice()) return list;
  for (const ChoiceDishGroup& group : choiceDishGroups(dishes_, categories_, search_)) {
    const QString groupName =
        group.category ? QString::fromStdString(group.category->name) : QStringLiteral("Uncategorized");
    const bool viaCategory = group.category && categoryOn(group.category->id);
    for (const MenuItemModel* dish : group.dishes) {
      const QString id = QString::fromStdString(dish->id);
      QString via;
      if (viaCategory) {
        via = QString::fromStdString(ownOn(*dish) ? bothWaysLabel(group.category->name)
                                                  : viaCategoryLabel(group.category->name));
      }
      list.append(QVariantMap{{QStringLiteral("id"), id},
                              {QStringLiteral("name"), QString::fromStdString(dish->name)},
                              {QStringLiteral("group"), groupName},
                              {QStringLiteral("ticked"), viaCategory || dishDraft_.shown(dish->id, ownOn(*dish))},
                              {QStringLiteral("locked"), viaCategory},
                              {QStringLiteral("via"), via},
                              {QStringLiteral("key"), QStringLiteral("choice-dish-") + id}});
    }
  }
  return list;
}

QString MenuChoicesTabModel::dishesNote() const {
  if (dishes_.empty()) return QStringLiteral("No dishes yet.");
  if (choiceDishGroups(dishes_, categories_, search_).empty()) return QStringLiteral("No dishes match.");
  return {};
}

int MenuChoicesTabModel::dishGroupCount() const {
  return selectedChoice() ? static_cast<int>(choiceDishGroups(dishes_, categories_, search_).size()) : 0;
}

bool MenuChoicesTabModel::showsOwnPrices() const {
  const MenuChoice* choice = selectedChoice();
  return choice && std::any_of(dishes_.begin(), dishes_.end(),
                               [&](const MenuItemModel& dish) { return holdsOwnPricesFor(dish, choice->id); });
}

QString MenuChoicesTabModel::ownPrices() const {
  const MenuChoice* choice = selectedChoice();
  if (!choice) return {};
  switch (factState(settings_)) {
    case FactState::loading: return {};
    case FactState::failed: return asyncText(AsyncFact::Failed, {}, QStringLiteral("the prices"));
    case FactState::known: break;
  }
  return ownPricesLine(*choice, dishes_, QString::fromStdString(settings_.value().currencySymbol));
}

void MenuChoicesTabModel::select(const QString& id) { guardThenSelect(id.toStdString()); }

QCoro::Task<void> MenuChoicesTabModel::guardThenSelect(std::string id) {
  if (selected_ && *selected_ == id) co_return;
  if (hasChanges_) {
    QPointer<MenuChoicesTabModel> self(this);
    const bool confirmed = co_await confirmRisk(QPointer<QQuickItem>(context()), discardChangesConfirm(choiceName()));
    if (!self || !confirmed) co_return;
  }
  goTo(std::move(id));
}

void MenuChoicesTabModel::goTo(std::optional<std::string> id) {
  selected_ = std::move(id);
  dropDraft();
  search_.clear();
  rebuild();
}

void MenuChoicesTabModel::setSearch(const QString& text) {
  if (text == search_) return;
  search_ = text;
  Q_EMIT changed();
}

void MenuChoicesTabModel::retry() {
  if (!followed_ || followed_->isDisposed()) return;
  followed_->read(menuChoicesProvider.notifier())->resubscribe();
  followed_->read(menuProvider.notifier())->resubscribe();
  followed_->read(menuCategoriesProvider.notifier())->resubscribe();
}

void MenuChoicesTabModel::newChoice() { guardThenNewChoice(); }

QCoro::Task<void> MenuChoicesTabModel::guardThenNewChoice() {
  QPointer<MenuChoicesTabModel> self(this);
  if (hasChanges_) {
    const bool confirmed = co_await confirmRisk(QPointer<QQuickItem>(context()), discardChangesConfirm(choiceName()));
    if (!self || !confirmed) co_return;
    self->dropDraft();
    self->rebuild();
  }
  const std::optional<MenuChoice> saved = co_await showChoiceEditor(QPointer<QQuickItem>(context()));
  if (!self || !saved) co_return;
  self->choiceSaved(QString::fromStdString(saved->id));
}

void MenuChoicesTabModel::choiceSaved(const QString& choiceId) {
  // The search stays.
  selected_ = choiceId.toStdString();
  dropDraft();
  rebuild();
}

void MenuChoicesTabModel::editChoice() {
  const MenuChoice* choice = selectedChoice();
  if (!choice || !editable_) return;
  // The list follows the store: the editor's result is not needed here.
  editChoiceWork(QPointer<QQuickItem>(context()), *choice);
}

void MenuChoicesTabModel::toggleCategory(const QString& categoryId) {
  const MenuCategoryModel* category = categoryById(categoryId.toStdString());
  if (!category || !selectedChoice() || !canEdit()) return;
  categoryDraft_.change(category->id, !categoryOn(category->id), storedOn(*category));
  rebuild();
}

void MenuChoicesTabModel::toggleDish(const QString& dishId) {
  const MenuItemModel* dish = dishById(dishId.toStdString());
  if (!dish || !selectedChoice() || !canEdit() || categoryOn(dish->categoryId)) return;
  dishDraft_.change(dish->id, !dishDraft_.shown(dish->id, ownOn(*dish)), ownOn(*dish));
  rebuild();
}

void MenuChoicesTabModel::save() {
  if (!canSave()) return;
  runSave();
}

QCoro::Task<void> MenuChoicesTabModel::runSave() {
  const MenuChoice* choice = selectedChoice();
  if (!choice || !followed_ || followed_->isDisposed()) co_return;
  std::shared_ptr<MenuChoiceNotifier> notifier = followed_->read(menuChoicesProvider.notifier());
  auto counts = std::make_shared<ChoiceUsageCounts>();
  auto work = [notifier, id = choice->id, categoriesOn = categoryDraft_.changedTo(true),
               dishesOn = dishDraft_.changedTo(true), categoriesOff = categoryDraft_.changedTo(false),
               dishesOff = dishDraft_.changedTo(false), counts] {
    return setUsageWork(notifier, id, categoriesOn, dishesOn, categoriesOff, dishesOff, counts);
  };
  busy_ = true;
  rebuild();
  QPointer<MenuChoicesTabModel> self(this);
  QPointer<QQuickItem> context(this->context());
  const bool saved =
      co_await runAndReport(context, work, QStringLiteral("Couldn't save where the choice is used. Try again."));
  if (!self) co_return;
  self->busy_ = false;
  if (saved) {
    self->dropDraft();
    showAppSuccess(context, choiceUsageSavedMessage(counts->added, counts->removed));
  }
  self->rebuild();
}

void MenuChoicesTabModel::cancel() {
  if (!hasChanges_ || busy_) return;
  askCancel();
}

QCoro::Task<void> MenuChoicesTabModel::askCancel() {
  QPointer<MenuChoicesTabModel> self(this);
  const bool confirmed = co_await confirmRisk(QPointer<QQuickItem>(context()), discardChangesConfirm(choiceName()));
  if (!self || !confirmed) co_return;
  self->dropDraft();
  self->rebuild();
}

void MenuChoicesTabModel::deleteChoice() {
  if (!selectedChoice() || busy_ || !editable_) return;
  runDelete();
}

QCoro::Task<void> MenuChoicesTabModel::runDelete() {
  const MenuChoice* choice = selectedChoice();
  if (!choice || !followed_ || followed_->isDisposed()) co_return;
  const std::string id = choice->id;
  std::vector<std::string> categoryNames;
  for (const MenuCategoryModel& category : categories_) {
    if (listsChoiceId(category.choiceIds, id)) categoryNames.push_back(category.name);
  }
  std::vector<std::string> dishNames;
  for (const MenuItemModel& dish : dishes_) {
    const std::vector<std::string> effective = dishChoiceIds(dish, categoryById(dish.categoryId));
    if (std::find(effective.begin(), effective.end(), id) != effective.end()) dishNames.push_back(dish.name);
  }
  RiskQuestion question;
  question.title = QStringLiteral("Delete choice?");
  question.message = QString::fromStdString(choiceDeleteMessage(choice->name, categoryNames, dishNames));
  question.confirmLabel = QStringLiteral("Delete Choice");
  question.icon = QStringLiteral("delete");
  std::shared_ptr<MenuChoiceNotifier> notifier = followed_->read(menuChoicesProvider.notifier());
  QPointer<MenuChoicesTabModel> self(this);
  RiskFlow flow;
  flow.work = [notifier, id, success = QStringLiteral("\"") + QString::fromStdString(choice->name) +
                                       QStringLiteral("\" deleted.")](AppNotifier notify) {
    return runChoiceDelete(notify, notifier, id, success);
  };
  flow.thenOnScreen = [self, id] {
    if (!self) return;
    std::optional<std::string> next;
    for (const MenuChoice& other : self->choices_) {
      if (other.id != id) {
        next = other.id;
        break;
      }
    }
    self->goTo(next);
  };
  co_await askRisk(QPointer<QQuickItem>(context()), question, flow);
}

}  // namespace quorvel

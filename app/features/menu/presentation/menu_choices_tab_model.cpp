#include "features/menu/presentation/menu_choices_tab_model.h"

#include "core/providers/known.h"
#include "features/menu/presentation/menu_choice_rules.h"
#include "features/menu/presentation/menu_page_texts.h"
#include "features/menu/providers/menu_derived_providers.h"
#include "features/menu/providers/menu_providers.h"

#include <QVariantMap>

namespace quorvel {

MenuChoicesTabModel::MenuChoicesTabModel(QObject* parent) : QObject(parent) {
  listsFact_.setLoading();
  QPointer<MenuChoicesTabModel> self(this);
  check_ = DraftCheck{this, [self] { return self && self->hasChanges_; }};
}

MenuChoicesTabModel::~MenuChoicesTabModel() {
  if (unsaved_) unsaved_->unregisterDraft(UnsavedDraft::menuChoice, check_);
}

void MenuChoicesTabModel::follow(ProviderContainer* container) {
  if (container && container == followed_ && !subscriptions_.empty()) return;
  subscriptions_.clear();
  if (unsaved_ && container != followed_) {
    unsaved_->unregisterDraft(UnsavedDraft::menuChoice, check_);
    unsaved_.reset();
  }
  followed_ = container;
  if (!container) return;
  if (!unsaved_) {
    unsaved_ = container->read(unsavedDraftsProvider);
    unsaved_->registerDraft(UnsavedDraft::menuChoice, check_);
  }
  QPointer<MenuChoicesTabModel> self(this);
  auto keep = [self](auto member) {
    return [self, member](const auto& value) {
      if (!self) return;
      (self.data()->*member) = value;
      self->rebuild();
    };
  };
  subscriptions_.push_back(container->listen(menuChoicesProvider, keep(&MenuChoicesTabModel::choiceValue_), true));
  subscriptions_.push_back(container->listen(menuProvider, keep(&MenuChoicesTabModel::dishValue_), true));
  subscriptions_.push_back(container->listen(menuCategoriesProvider, keep(&MenuChoicesTabModel::categoryValue_), true));
  subscriptions_.push_back(container->listen(menuEditableProvider, keep(&MenuChoicesTabModel::editable_), true));
}

void MenuChoicesTabModel::rebuild() {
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
      if (!selectedChoice()) hasChanges_ = false;
      listsFact_.setKnown(true);
      break;
    }
  }
  Q_EMIT changed();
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

void MenuChoicesTabModel::select(const QString& id) {
  const std::string wanted = id.toStdString();
  if (selected_ && *selected_ == wanted) return;
  selected_ = wanted;
  hasChanges_ = false;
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

}  // namespace quorvel

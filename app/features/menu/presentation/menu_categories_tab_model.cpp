#include "features/menu/presentation/menu_categories_tab_model.h"

#include "core/providers/known.h"
#include "features/menu/presentation/menu_category_rules.h"
#include "features/menu/presentation/menu_page_texts.h"
#include "features/menu/providers/menu_derived_providers.h"
#include "features/menu/providers/menu_providers.h"
#include "shared/widgets/app_notify.h"

#include <QColor>
#include <QQuickItem>
#include <QVariantMap>

#include <map>

namespace quorvel {

namespace {
QColor categoryTabColour(std::uint32_t argb) { return QColor::fromRgba(argb); }

QCoro::Task<void> reorderCategoriesWork(std::shared_ptr<MenuCategoryNotifier> notifier, std::vector<std::string> ids) {
  co_await notifier->reorderCategories(std::move(ids));
}
}  // namespace

MenuCategoriesTabModel::MenuCategoriesTabModel(QObject* parent) : QObject(parent) {
  listsFact_.setLoading();
  QPointer<MenuCategoriesTabModel> self(this);
  check_ = DraftCheck{this, [self] { return self && self->hasChanges_; }};
}

MenuCategoriesTabModel::~MenuCategoriesTabModel() {
  if (unsaved_) unsaved_->unregisterDraft(UnsavedDraft::menuCategory, check_);
}

void MenuCategoriesTabModel::follow(ProviderContainer* container) {
  if (container && container == followed_ && !subscriptions_.empty()) return;
  subscriptions_.clear();
  if (unsaved_ && container != followed_) {
    unsaved_->unregisterDraft(UnsavedDraft::menuCategory, check_);
    unsaved_.reset();
  }
  followed_ = container;
  if (!container) return;
  if (!unsaved_) {
    unsaved_ = container->read(unsavedDraftsProvider);
    unsaved_->registerDraft(UnsavedDraft::menuCategory, check_);
  }
  QPointer<MenuCategoriesTabModel> self(this);
  subscriptions_.push_back(container->listen(
      menuProvider,
      [self](const AsyncValue<SharedList<MenuItemModel>>& value) {
        if (!self) return;
        self->dishes_ = value;
        self->rebuild();
      },
      true));
  subscriptions_.push_back(container->listen(
      menuCategoriesProvider,
      [self](const AsyncValue<SharedList<MenuCategoryModel>>& value) {
        if (!self) return;
        self->categories_ = value;
        self->rebuild();
      },
      true));
  subscriptions_.push_back(container->listen(
      menuEditableProvider,
      [self](bool editable) {
        if (!self) return;
        self->editable_ = editable;
        self->rebuild();
      },
      true));
}

void MenuCategoriesTabModel::rebuild() {
  const auto both = bothKnown(dishes_, categories_);
  switch (factState(both)) {
    case FactState::failed:
      shown_.clear();
      orphans_.clear();
      dishList_.clear();
      listsFact_.setFailed(both.error().error);
      break;
    case FactState::loading:
      shown_.clear();
      orphans_.clear();
      dishList_.clear();
      listsFact_.setLoading();
      break;
    case FactState::known: {
      const std::vector<MenuCategoryModel> categories(both.value().second.begin(), both.value().second.end());
      dishList_.assign(both.value().first.begin(), both.value().first.end());
      orphans_ = uncategorizedDishes(dishList_, categories);
      shown_ = shownCategoryOrder(categories, pending_);
      selected_ = defaultCategorySelection(selected_, shown_, !orphans_.empty());
      if (categoryDetailFor(selected_, shown_, !orphans_.empty()) != CategoryDetail::category) hasChanges_ = false;
      listsFact_.setKnown(true);
      break;
    }
  }
  Q_EMIT changed();
}

QVariantList MenuCategoriesTabModel::rows() const {
  std::map<std::string, std::int64_t> counts;
  for (const MenuItemModel& dish : dishList_) ++counts[dish.categoryId];
  QVariantList list;
  list.reserve(static_cast<qsizetype>(shown_.size()));
  for (const MenuCategoryModel& category : shown_) {
    const QString id = QString::fromStdString(category.id);
    list.append(QVariantMap{{QStringLiteral("id"), id},
                            {QStringLiteral("name"), QString::fromStdString(category.name)},
                            {QStringLiteral("subtitle"), dishCountText(counts[category.id])},
                            {QStringLiteral("colour"), categoryTabColour(category.color)},
                            {QStringLiteral("selected"), selected_ && *selected_ == category.id},
                            {QStringLiteral("key"), QStringLiteral("category-row-") + id},
                            {QStringLiteral("slotKey"), QStringLiteral("category-order-") + id}});
  }
  return list;
}

bool MenuCategoriesTabModel::reorderAllowed() const { return categoryReorderAllowed(editable_, busy_, shown_.size()); }

QString MenuCategoriesTabModel::uncategorizedSubtitle() const {
  return dishCountText(static_cast<std::int64_t>(orphans_.size()));
}

bool MenuCategoriesTabModel::selectedIsMarker() const { return selected_ && *selected_ == kUncategorizedMarker; }

bool MenuCategoriesTabModel::uncategorizedSelected() const { return selectedIsMarker(); }

int MenuCategoriesTabModel::detail() const {
  switch (categoryDetailFor(selected_, shown_, !orphans_.empty())) {
    case CategoryDetail::uncategorized: return UncategorizedDetail;
    case CategoryDetail::category: return CategoryDetail;
    default: return EmptyDetail;
  }
}

QString MenuCategoriesTabModel::emptyTitle() const {
  return categoryDetailFor(selected_, shown_, !orphans_.empty()) == CategoryDetail::noUncategorized
             ? QStringLiteral("Uncategorized")
             : QStringLiteral("Category");
}

QString MenuCategoriesTabModel::emptyMessage() const {
  switch (categoryDetailFor(selected_, shown_, !orphans_.empty())) {
    case CategoryDetail::noUncategorized: return QStringLiteral("No uncategorized dishes.");
    case CategoryDetail::noCategories: return QStringLiteral("No categories yet. Tap New Category to add the first one.");
    case CategoryDetail::deletedElsewhere:
      return QStringLiteral("This category was deleted on another tablet. Choose another.");
    default: return {};
  }
}

void MenuCategoriesTabModel::select(const QString& id) { goTo(id.toStdString()); }

void MenuCategoriesTabModel::selectUncategorized() { goTo(kUncategorizedMarker); }

void MenuCategoriesTabModel::goTo(std::optional<std::string> id) {
  if (id == selected_) return;
  selected_ = std::move(id);
  hasChanges_ = false;
  rebuild();
}

void MenuCategoriesTabModel::drop(int from, int to) {
  if (!reorderAllowed()) return;
  std::vector<std::string> ids;
  ids.reserve(shown_.size());
  for (const MenuCategoryModel& category : shown_) ids.push_back(category.id);
  auto order = droppedOrder(ids, from, to);
  if (!order) return;
  pending_ = *order;
  rebuild();
  saveOrder(std::move(*order));
}

QCoro::Task<void> MenuCategoriesTabModel::saveOrder(std::vector<std::string> ids) {
  QPointer<MenuCategoriesTabModel> self(this);
  ProviderContainer* container = followed_;
  if (!container || container->isDisposed()) co_return;
  std::shared_ptr<MenuCategoryNotifier> notifier = container->read(menuCategoriesProvider.notifier());
  auto work = [notifier, ids] { return reorderCategoriesWork(notifier, ids); };
  co_await runAndReport(qobject_cast<QQuickItem*>(parent()), work,
                        QStringLiteral("Couldn't change the order. Try again."));
  if (!self) co_return;
  // The first run to end clears it: the stored order shows again, with the new order once saved.
  self->pending_.reset();
  self->rebuild();
}

void MenuCategoriesTabModel::retry() {
  if (!followed_ || followed_->isDisposed()) return;
  followed_->read(menuProvider.notifier())->resubscribe();
  followed_->read(menuCategoriesProvider.notifier())->resubscribe();
}

}  // namespace quorvel

#pragma once

// The decisions behind the Menu page's Categories tab: the categories in the owner's order (or
// the order just dropped while it saves), the selection with its default, the detail that shows,
// the drag handles and their drop, and the Uncategorized entry. Owned by MenuManagementModel for
// the page's life; its has-changes check is registered with the unsaved-draft registry from its
// set-up to its end.

#include "core/providers/async_value.h"
#include "core/providers/provider_container.h"
#include "core/routes/unsaved_drafts.h"
#include "features/menu/models/menu_category_model.h"
#include "features/menu/models/menu_choice.h"
#include "features/menu/models/menu_item_model.h"
#include "shared/widgets/async_data_view.h"

#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quorvel {

class MenuCategoriesTabModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Owned by the Menu page")
  Q_PROPERTY(quorvel::AsyncFact* listsFact READ listsFact CONSTANT)
  Q_PROPERTY(QString failedTitle READ failedTitle CONSTANT)
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
  Q_PROPERTY(QString selectedId READ selectedId NOTIFY changed)
  Q_PROPERTY(bool reorderAllowed READ reorderAllowed NOTIFY changed)
  Q_PROPERTY(bool editable READ editable NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  Q_PROPERTY(bool hasChanges READ hasChanges NOTIFY changed)
  Q_PROPERTY(bool showsUncategorized READ showsUncategorized NOTIFY changed)
  Q_PROPERTY(QString uncategorizedSubtitle READ uncategorizedSubtitle NOTIFY changed)
  Q_PROPERTY(bool uncategorizedSelected READ uncategorizedSelected NOTIFY changed)
  Q_PROPERTY(int detail READ detail NOTIFY changed)
  Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY changed)
  Q_PROPERTY(QString emptyMessage READ emptyMessage NOTIFY changed)

 public:
  enum Detail { EmptyDetail, CategoryDetail, UncategorizedDetail };
  Q_ENUM(Detail)

  explicit MenuCategoriesTabModel(QObject* parent = nullptr);
  ~MenuCategoriesTabModel() override;

  void follow(ProviderContainer* container);

  AsyncFact* listsFact() { return &listsFact_; }
  static QString failedTitle() { return QStringLiteral("Couldn't load the categories"); }
  static QString title() { return QStringLiteral("Categories"); }
  QVariantList rows() const;
  QString selectedId() const { return selected_ ? QString::fromStdString(*selected_) : QString(); }
  bool reorderAllowed() const;
  bool editable() const { return editable_; }
  bool busy() const { return busy_; }
  bool hasChanges() const { return hasChanges_; }
  bool showsUncategorized() const { return !orphans_.empty(); }
  QString uncategorizedSubtitle() const;
  bool uncategorizedSelected() const;
  int detail() const;
  QString emptyTitle() const;
  QString emptyMessage() const;

  const std::vector<MenuCategoryModel>& shownCategories() const { return shown_; }
  const std::optional<std::string>& selection() const { return selected_; }
  const std::optional<std::vector<std::string>>& pendingOrder() const { return pending_; }

  // Selects a category row, or the Uncategorized entry with selectUncategorized.
  Q_INVOKABLE void select(const QString& id);
  Q_INVOKABLE void selectUncategorized();
  // A dragged row dropped from `from` to `to` (counted without the dragged row).
  Q_INVOKABLE void drop(int from, int to);
  Q_INVOKABLE void retry();

 Q_SIGNALS:
  void changed();

 private:
  void rebuild();
  void goTo(std::optional<std::string> id);
  QCoro::Task<void> saveOrder(std::vector<std::string> ids);
  bool selectedIsMarker() const;

  ProviderContainer* followed_ = nullptr;
  std::vector<ProviderSubscription> subscriptions_;
  std::shared_ptr<UnsavedDrafts> unsaved_;
  DraftCheck check_;
  AsyncValue<SharedList<MenuItemModel>> dishes_ = AsyncValue<SharedList<MenuItemModel>>::loading();
  AsyncValue<SharedList<MenuCategoryModel>> categories_ = AsyncValue<SharedList<MenuCategoryModel>>::loading();
  bool editable_ = false;

  std::optional<std::string> selected_;
  std::optional<std::vector<std::string>> pending_;
  bool busy_ = false;
  bool hasChanges_ = false;
  std::vector<MenuItemModel> dishList_;
  std::vector<MenuCategoryModel> shown_;
  std::vector<MenuItemModel> orphans_;
  AsyncFact listsFact_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quorvel

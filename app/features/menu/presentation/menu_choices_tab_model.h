#pragma once

// The decisions behind the Menu page's Choices tab: the saved choices with where each is used,
// the selection with its default, the detail that shows, and the dish search of the selected
// choice. Owned by MenuManagementModel for the page's life; its has-changes check is registered
// with the unsaved-draft registry from its set-up to its end.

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
#include <string>
#include <vector>

namespace quorvel {

class MenuChoicesTabModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Owned by the Menu page")
  Q_PROPERTY(quorvel::AsyncFact* listsFact READ listsFact CONSTANT)
  Q_PROPERTY(QString failedTitle READ failedTitle CONSTANT)
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
  Q_PROPERTY(QString selectedId READ selectedId NOTIFY changed)
  Q_PROPERTY(bool editable READ editable NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  Q_PROPERTY(bool hasChanges READ hasChanges NOTIFY changed)
  Q_PROPERTY(bool shown READ shown NOTIFY changed)
  Q_PROPERTY(QString emptyMessage READ emptyMessage NOTIFY changed)
  Q_PROPERTY(QString search READ search NOTIFY changed)

 public:
  explicit MenuChoicesTabModel(QObject* parent = nullptr);
  ~MenuChoicesTabModel() override;

  void follow(ProviderContainer* container);

  AsyncFact* listsFact() { return &listsFact_; }
  static QString failedTitle() { return QStringLiteral("Couldn't load the choices"); }
  static QString title() { return QStringLiteral("Choices"); }
  QVariantList rows() const;
  QString selectedId() const { return selected_ ? QString::fromStdString(*selected_) : QString(); }
  bool editable() const { return editable_; }
  bool busy() const { return busy_; }
  bool hasChanges() const { return hasChanges_; }
  // Whether a choice is shown in the detail (else the empty note).
  bool shown() const { return selectedChoice() != nullptr; }
  QString emptyMessage() const;
  QString search() const { return search_; }

  const MenuChoice* selectedChoice() const;
  const std::vector<MenuChoice>& choiceList() const { return choices_; }

  Q_INVOKABLE void select(const QString& id);
  Q_INVOKABLE void setSearch(const QString& text);
  Q_INVOKABLE void retry();

 Q_SIGNALS:
  void changed();

 private:
  void rebuild();

  ProviderContainer* followed_ = nullptr;
  std::vector<ProviderSubscription> subscriptions_;
  std::shared_ptr<UnsavedDrafts> unsaved_;
  DraftCheck check_;
  AsyncValue<SharedList<MenuItemModel>> dishValue_ = AsyncValue<SharedList<MenuItemModel>>::loading();
  AsyncValue<SharedList<MenuCategoryModel>> categoryValue_ = AsyncValue<SharedList<MenuCategoryModel>>::loading();
  AsyncValue<SharedList<MenuChoice>> choiceValue_ = AsyncValue<SharedList<MenuChoice>>::loading();
  bool editable_ = false;

  std::optional<std::string> selected_;
  QString search_;
  bool busy_ = false;
  bool hasChanges_ = false;
  std::vector<MenuItemModel> dishes_;
  std::vector<MenuCategoryModel> categories_;
  std::vector<MenuChoice> choices_;
  AsyncFact listsFact_;
};

}  // namespace quorvel

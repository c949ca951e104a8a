#pragma once

// The decisions behind the Menu page's Categories tab: the categories in the owner's order (or
// the order just dropped while it saves), the selection with its default and its discard
// question, the selected category's staged name, colour and choices with Save and Cancel, its
// deletion with its dishes moved, and the Uncategorized entry whose dishes are assigned to a
// category. Owned by MenuManagementModel for the page's life; its has-changes check is
// registered with the unsaved-draft registry from its set-up to its end.

#include "core/providers/async_value.h"
#include "core/providers/provider_container.h"
#include "shared/widgets/screen_model.h"
#include "core/routes/unsaved_drafts.h"
#include "features/menu/models/menu_category_model.h"
#include "features/menu/models/menu_choice.h"
#include "features/menu/models/menu_item_model.h"
#include "features/menu/presentation/menu_draft.h"
#include "shared/widgets/async_data_view.h"
#include "features/menu/providers/menu_derived_providers.h"
#include "features/menu/providers/menu_providers.h"
#include "shared/widgets/row_list.h"
#include "shared/widgets/watched.h"

#include <QColor>
#include <QQmlComponent>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QQuickItem;

namespace quorvel {

// A category in the tab's list: its dish count, its colour (a staged one while selected).
struct CategoryListRow {
  QString id;
  QString name;
  QString subtitle;
  QColor colour;
  bool selected = false;
  bool operator==(const CategoryListRow&) const = default;
};

// A colour of the palette in the selected category's detail, ringed when it is the shown one.
struct CategorySwatch {
  std::uint32_t colour = 0;
  bool selected = false;
  bool operator==(const CategorySwatch&) const = default;
};

// A choice every dish of the selected category asks: its name, or why it can't be named.
struct CategoryChoiceChip {
  QString id;
  QString label;
  bool operator==(const CategoryChoiceChip&) const = default;
};

// A dish of the selected category, with how many answer prices it sets itself.
struct CategoryDishLine {
  QString id;
  QString name;
  QString note;
  double price = 0;
  bool operator==(const CategoryDishLine&) const = default;
};

// A category offered to move dishes to.
struct CategoryTarget {
  QString id;
  QString name;
  bool operator==(const CategoryTarget&) const = default;
};

// A dish without a category, ticked while it is to be moved.
struct UncategorizedDishLine {
  QString id;
  QString name;
  double price = 0;
  bool ticked = false;
  bool operator==(const UncategorizedDishLine&) const = default;
};

class MenuCategoriesTabModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Owned by the Menu page")
  Q_PROPERTY(quorvel::AsyncFact* listsFact READ listsFact CONSTANT)
  Q_PROPERTY(QString failedTitle READ failedTitle CONSTANT)
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QString newCategoryText READ newCategoryText CONSTANT)
  Q_PROPERTY(QString uncategorizedTitle READ uncategorizedTitle CONSTANT)
  // "Drag " and " to change the order.", either side of the handle's icon.
  Q_PROPERTY(QStringList dragHint READ dragHint CONSTANT)
  // The detail's fixed words by role: labels, section titles, actions and notes.
  // Roles key, slotKey, categoryId, name, subtitle, colour and selected.
  Q_PROPERTY(quorvel::RowListModel* rows READ rowModel CONSTANT)
  Q_PROPERTY(QString selectedId READ selectedId NOTIFY changed)
  Q_PROPERTY(bool reorderAllowed READ reorderAllowed NOTIFY changed)
  Q_PROPERTY(bool editable READ editable NOTIFY changed)
  Q_PROPERTY(bool canEdit READ canEdit NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  Q_PROPERTY(bool hasChanges READ hasChanges NOTIFY changed)
  Q_PROPERTY(bool showsUncategorized READ showsUncategorized NOTIFY changed)
  Q_PROPERTY(QString uncategorizedSubtitle READ uncategorizedSubtitle NOTIFY changed)
  Q_PROPERTY(bool uncategorizedSelected READ uncategorizedSelected NOTIFY changed)
  Q_PROPERTY(int detail READ detail NOTIFY changed)
  Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY changed)
  Q_PROPERTY(QString emptyMessage READ emptyMessage NOTIFY changed)
  // The selected category's detail.
  Q_PROPERTY(QString detailKey READ detailKey NOTIFY changed)
  Q_PROPERTY(QString storedName READ storedName NOTIFY changed)
  Q_PROPERTY(QString summary READ summary NOTIFY changed)
  Q_PROPERTY(QColor shownColour READ shownColour NOTIFY changed)
  Q_PROPERTY(QString nameText READ nameText NOTIFY changed)
  Q_PROPERTY(QString nameBlankError READ nameBlankError NOTIFY changed)
  Q_PROPERTY(QString nameTakenError READ nameTakenError NOTIFY changed)
  // Roles key, colour, value and selected.
  Q_PROPERTY(quorvel::RowListModel* swatches READ swatchModel CONSTANT)
  // Roles key, choiceId and label.
  Q_PROPERTY(quorvel::RowListModel* choiceChips READ choiceChipModel CONSTANT)
  Q_PROPERTY(QString choicesHint READ choicesHint NOTIFY changed)
  Q_PROPERTY(QString dishesTitle READ dishesTitle NOTIFY changed)
  Q_PROPERTY(QString dishesHint READ dishesHint NOTIFY changed)
  // Roles key, dishId, name, note and price.
  Q_PROPERTY(quorvel::RowListModel* categoryDishes READ categoryDishModel CONSTANT)
  Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
  // The delete question's move field.
  // Roles id and name: the other categories.
  Q_PROPERTY(quorvel::RowListModel* moveTargets READ moveTargetModel CONSTANT)
  Q_PROPERTY(QString deleteTarget READ deleteTarget NOTIFY changed)
  Q_PROPERTY(int deleteTargetIndex READ deleteTargetIndex NOTIFY changed)
  // The Uncategorized detail.
  // Roles key, dishId, name, price and ticked.
  Q_PROPERTY(quorvel::RowListModel* uncategorizedDishes READ uncategorizedDishModel CONSTANT)
  // Roles id and name: every category.
  Q_PROPERTY(quorvel::RowListModel* assignTargets READ assignTargetModel CONSTANT)
  Q_PROPERTY(QString moveTarget READ moveTargetId NOTIFY changed)
  Q_PROPERTY(int moveTargetIndex READ moveTargetIndex NOTIFY changed)
  Q_PROPERTY(QString dishesToMoveError READ dishesToMoveError NOTIFY changed)
  Q_PROPERTY(QString moveTargetError READ moveTargetError NOTIFY changed)

 public:
  enum Detail { EmptyDetail, CategoryDetail, UncategorizedDetail };
  Q_ENUM(Detail)

  // Follows the menu in the page's container.
  explicit MenuCategoriesTabModel(ScreenModel& page);
  ~MenuCategoriesTabModel() override;

  // The unsaved-changes check is registered in the container the page follows.
  void registerDraftIn(ProviderContainer* container) { draftRegistration_.follow(container); }

  AsyncFact* listsFact() { return &listsFact_; }
  static QString failedTitle() { return QStringLiteral("Couldn't load the categories"); }
  static QString title() { return QStringLiteral("Categories"); }
  static QString newCategoryText() { return QStringLiteral("New Category"); }
  static QString uncategorizedTitle() { return QStringLiteral("Uncategorized"); }
  static QStringList dragHint() { return {QStringLiteral("Drag "), QStringLiteral(" to change the order.")}; }
  RowListModel* rowModel() const { return rows_; }
  const std::vector<CategoryListRow>& rows() const { return rows_->rows(); }
  QString selectedId() const { return selected_ ? QString::fromStdString(*selected_) : QString(); }
  bool reorderAllowed() const;
  bool editable() const { return editable_.value(); }
  // Editing controls work: the menu may be edited and nothing is being saved.
  bool canEdit() const { return editable() && !busy_; }
  bool busy() const { return busy_; }
  bool hasChanges() const { return hasChanges_; }
  bool showsUncategorized() const { return !orphans_.empty(); }
  QString uncategorizedSubtitle() const;
  bool uncategorizedSelected() const;
  int detail() const;
  QString emptyTitle() const;
  QString emptyMessage() const;

  QString detailKey() const;
  QString storedName() const;
  QString summary() const;
  QColor shownColour() const;
  QString nameText() const { return fieldText_; }
  QString nameBlankError() const;
  QString nameTakenError() const;
  RowListModel* swatchModel() const { return swatches_; }
  const std::vector<CategorySwatch>& swatches() const { return swatches_->rows(); }
  RowListModel* choiceChipModel() const { return choiceChips_; }
  const std::vector<CategoryChoiceChip>& choiceChips() const { return choiceChips_->rows(); }
  QString choicesHint() const;
  QString dishesTitle() const;
  QString dishesHint() const;
  RowListModel* categoryDishModel() const { return categoryDishes_; }
  const std::vector<CategoryDishLine>& categoryDishes() const { return categoryDishes_->rows(); }
  bool canSave() const;
  RowListModel* moveTargetModel() const { return moveTargets_; }
  const std::vector<CategoryTarget>& moveTargets() const { return moveTargets_->rows(); }
  QString deleteTarget() const { return QString::fromStdString(deleteTarget_.value_or(std::string())); }
  int deleteTargetIndex() const;
  int moveTargetIndex() const;
  RowListModel* uncategorizedDishModel() const { return uncategorizedDishes_; }
  const std::vector<UncategorizedDishLine>& uncategorizedDishList() const { return uncategorizedDishes_->rows(); }
  RowListModel* assignTargetModel() const { return assignTargets_; }
  const std::vector<CategoryTarget>& assignTargets() const { return assignTargets_->rows(); }
  QString moveTargetId() const { return QString::fromStdString(moveTarget_.value_or(std::string())); }
  QString dishesToMoveError() const;
  QString moveTargetError() const;

  const std::vector<MenuCategoryModel>& shownCategories() const { return shown_; }
  const std::optional<std::string>& selection() const { return selected_; }
  const std::optional<std::vector<std::string>>& pendingOrder() const { return pending_; }
  // The shown choices of the selected category, stored ones first, then those staged on.
  std::vector<std::string> shownChoiceIds() const;
  const std::set<std::string>& dishesToMove() const { return toMove_; }

  // Selecting asks the discard question first while changes are staged.
  Q_INVOKABLE void select(const QString& id);
  Q_INVOKABLE void selectUncategorized();
  // A dragged row dropped from `from` to `to` (counted without the dragged row).
  Q_INVOKABLE void drop(int from, int to);
  Q_INVOKABLE void retry();
  Q_INVOKABLE void newCategory();
  Q_INVOKABLE void setName(const QString& text);
  Q_INVOKABLE void pickColour(qint64 colour);
  Q_INVOKABLE void takeOffChoice(const QString& choiceId);
  Q_INVOKABLE void addChoices();
  // Choice ids picked to add: a stored one taken off shows again, a new one is staged on.
  void addPickedChoices(const std::vector<std::string>& ids);
  Q_INVOKABLE void save();
  Q_INVOKABLE void cancel();
  Q_INVOKABLE void openDish(const QString& dishId);
  Q_INVOKABLE void chooseDeleteTarget(const QString& categoryId);
  Q_INVOKABLE void toggleDishToMove(const QString& dishId);
  Q_INVOKABLE void chooseMoveTarget(const QString& categoryId);
  Q_INVOKABLE void assign();
  // The risky flow of "Delete Category": the precheck, then its question with the move field
  // given by the screen.
  Q_INVOKABLE void deleteCategory(QQmlComponent* moveField);

 Q_SIGNALS:
  void changed();
  void dishEditorWanted(const QString& dishId);

 private:
  void rebuild();
  void listsChanged() {
    if (allKnown()) rebuild();
  }
  // The lists QML shows, from the lists kept and the drafts; then `changed`.
  void showLists();
  void settle(const MenuCategoryModel& category);
  void dropDraft();
  void goTo(std::optional<std::string> id);
  const MenuCategoryModel* selectedCategory() const;
  bool selectedIsMarker() const;
  bool storedHasChoice(const std::string& choiceId) const;
  QString shownName() const;
  std::int64_t dishCountIn(const std::string& categoryId) const;
  QQuickItem* context() const { return page_.view(); }
  ProviderContainer* followed() const { return page_.container(); }
  // Every list has been given in the followed container.
  bool allKnown() const { return dishes_.known() && categories_.known() && choices_.known() && editable_.known(); }
  QCoro::Task<void> guardThenSelect(std::optional<std::string> id);
  QCoro::Task<void> guardThenNewCategory();
  QCoro::Task<void> pickThenAdd();
  QCoro::Task<void> saveOrder(std::vector<std::string> ids);
  QCoro::Task<void> runSave();
  QCoro::Task<void> askCancel();
  QCoro::Task<void> runAssign();
  QCoro::Task<void> runDelete(QPointer<QQmlComponent> moveField);

  ScreenModel& page_;
  UnsavedDraftRegistration draftRegistration_;

  std::optional<std::string> selected_;
  MenuDraft<std::string, std::string> nameDraft_;
  MenuDraft<std::string, std::uint32_t> colourDraft_;
  MenuDraft<std::string, bool> choiceDraft_;
  QString fieldText_;
  bool busy_ = false;
  bool hasChanges_ = false;
  std::optional<std::vector<std::string>> pending_;
  std::set<std::string> toMove_;
  std::optional<std::string> moveTarget_;
  std::optional<std::string> deleteTarget_;

  std::vector<MenuItemModel> dishList_;
  std::vector<MenuCategoryModel> shown_;
  std::vector<MenuItemModel> orphans_;
  AsyncFact listsFact_;
  // Children of this object: the screen's bindings may still read them while it is being destroyed.
  RowList<CategoryListRow>* rows_;
  RowList<CategorySwatch>* swatches_;
  RowList<CategoryChoiceChip>* choiceChips_;
  RowList<CategoryDishLine>* categoryDishes_;
  RowList<CategoryTarget>* moveTargets_;
  RowList<UncategorizedDishLine>* uncategorizedDishes_;
  RowList<CategoryTarget>* assignTargets_;
  // Watched in the page's container; the lists are built once all of them are given, so the
  // first subscription builds them once rather than once per list.
  WatchedOf<decltype(menuEditableProvider)> editable_{page_, menuEditableProvider, [this] { listsChanged(); }};
  WatchedOf<decltype(menuChoicesProvider)> choices_{page_, menuChoicesProvider, [this] { listsChanged(); }};
  WatchedOf<decltype(menuCategoriesProvider)> categories_{page_, menuCategoriesProvider, [this] { listsChanged(); }};
  WatchedOf<decltype(menuProvider)> dishes_{page_, menuProvider, [this] { listsChanged(); }};
};

}  // namespace quorvel

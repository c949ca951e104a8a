#pragma once

// The decisions behind the Menu page's Choices tab: the saved choices with where each is used,
// the selection with its discard question, the selected choice's categories and dishes with the
// staged changes of where it is used, their Save and Cancel, its deletion, and the dish search.
// Owned by MenuManagementModel for the page's life; its has-changes check is registered with
// the unsaved-draft registry from its set-up to its end.

#include "core/data/business/business_settings.h"
#include "core/providers/async_value.h"
#include "core/providers/provider_container.h"
#include "core/routes/unsaved_drafts.h"
#include "features/menu/models/menu_category_model.h"
#include "features/menu/models/menu_choice.h"
#include "features/menu/models/menu_item_model.h"
#include "features/menu/presentation/menu_draft.h"
#include "shared/widgets/async_data_view.h"
#include "features/menu/providers/menu_derived_providers.h"
#include "features/menu/providers/menu_providers.h"
#include "core/data/business/business_settings_provider.h"
#include "shared/widgets/row_list.h"
#include "shared/widgets/screen_model.h"
#include "shared/widgets/watched.h"

#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QQuickItem;

namespace quorvel {

// A saved choice in the tab's list, with where it is used.
struct ChoiceListRow {
  QString id;
  QString name;
  QString subtitle;
  bool selected = false;
};

// One answer of the selected choice as its pill: its name and any price change.
struct ChoiceAnswerPill {
  QString id;
  QString text;
};

// A category as a chip that puts the selected choice on all its dishes (staged, else stored).
struct ChoiceCategoryChip {
  QString id;
  QString name;
  bool selected = false;
};

// A dish under the selected choice's "Also on these dishes", in its category's group. A dish
// whose category carries the choice is ticked and locked, with the way it has it in `via`.
struct ChoiceDishLine {
  QString id;
  QString name;
  QString group;
  bool ticked = false;
  bool locked = false;
  QString via;
};

class MenuChoicesTabModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Owned by the Menu page")
  Q_PROPERTY(quorvel::AsyncFact* listsFact READ listsFact CONSTANT)
  Q_PROPERTY(QString failedTitle READ failedTitle CONSTANT)
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QString newChoiceText READ newChoiceText CONSTANT)
  // The tab's fixed words by role: section titles, hints, actions and notes.
  // Roles key, choiceId, name, subtitle and selected.
  Q_PROPERTY(quorvel::RowListModel* rows READ rowModel CONSTANT)
  Q_PROPERTY(QString selectedId READ selectedId NOTIFY changed)
  Q_PROPERTY(bool editable READ editable NOTIFY changed)
  Q_PROPERTY(bool canEdit READ canEdit NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  Q_PROPERTY(bool hasChanges READ hasChanges NOTIFY changed)
  Q_PROPERTY(bool shown READ shown NOTIFY changed)
  Q_PROPERTY(QString emptyMessage READ emptyMessage NOTIFY changed)
  Q_PROPERTY(QString search READ search NOTIFY changed)
  // The selected choice's detail.
  Q_PROPERTY(QString detailKey READ detailKey NOTIFY changed)
  Q_PROPERTY(QString choiceName READ choiceName NOTIFY changed)
  Q_PROPERTY(QString summary READ summary NOTIFY changed)
  // Roles key and text.
  Q_PROPERTY(quorvel::RowListModel* answers READ answerModel CONSTANT)
  // Roles key, categoryId, name and selected.
  Q_PROPERTY(quorvel::RowListModel* categoryChips READ categoryChipModel CONSTANT)
  Q_PROPERTY(QString categoriesHint READ categoriesHint NOTIFY changed)
  // Roles key, dishId, name, group, ticked, locked and via.
  Q_PROPERTY(quorvel::RowListModel* dishLines READ dishLineModel CONSTANT)
  Q_PROPERTY(QString dishesNote READ dishesNote NOTIFY changed)
  Q_PROPERTY(int dishGroupCount READ dishGroupCount NOTIFY changed)
  Q_PROPERTY(bool showsOwnPrices READ showsOwnPrices NOTIFY changed)
  Q_PROPERTY(QString ownPrices READ ownPrices NOTIFY changed)
  Q_PROPERTY(bool canSave READ canSave NOTIFY changed)

 public:
  // Follows the menu in the page's container.
  explicit MenuChoicesTabModel(ScreenModel& page);
  ~MenuChoicesTabModel() override;

  // The unsaved-changes check is registered in the container the page follows.
  void registerDraftIn(ProviderContainer* container) { draftRegistration_.follow(container); }

  AsyncFact* listsFact() { return &listsFact_; }
  static QString failedTitle() { return QStringLiteral("Couldn't load the choices"); }
  static QString title() { return QStringLiteral("Choices"); }
  static QString newChoiceText() { return QStringLiteral("New Choice"); }
  RowListModel* rowModel() const { return shownLists().rows_.get(); }
  const std::vector<ChoiceListRow>& rows() const { return shownLists().rows_->rows(); }
  QString selectedId() const { return selected_ ? QString::fromStdString(*selected_) : QString(); }
  bool editable() const { return editable_.value(); }
  bool canEdit() const { return editable() && !busy_; }
  bool busy() const { return busy_; }
  bool hasChanges() const { return hasChanges_; }
  // Whether a choice is shown in the detail (else the empty note).
  bool shown() const { return selectedChoice() != nullptr; }
  QString emptyMessage() const;
  QString search() const { return search_; }

  QString detailKey() const;
  QString choiceName() const;
  QString summary() const;
  RowListModel* answerModel() const { return shownLists().answers_.get(); }
  const std::vector<ChoiceAnswerPill>& answers() const { return shownLists().answers_->rows(); }
  RowListModel* categoryChipModel() const { return shownLists().categoryChips_.get(); }
  const std::vector<ChoiceCategoryChip>& categoryChips() const { return shownLists().categoryChips_->rows(); }
  QString categoriesHint() const;
  // The dish lines grouped by category, in group order, after the search.
  RowListModel* dishLineModel() const { return shownLists().dishLines_.get(); }
  const std::vector<ChoiceDishLine>& dishLines() const { return shownLists().dishLines_->rows(); }
  // "No dishes yet." or "No dishes match." when no line shows.
  QString dishesNote() const { return shownLists().dishesNote_; }
  int dishGroupCount() const { return shownLists().dishGroupCount_; }
  bool showsOwnPrices() const;
  QString ownPrices() const;
  bool canSave() const { return hasChanges_ && canEdit(); }

  const MenuChoice* selectedChoice() const;
  const std::vector<MenuChoice>& choiceList() const { return choices_; }
  // Whether the category is shown as carrying the selected choice (staged, else stored).
  bool categoryOn(const std::string& categoryId) const;
  const MenuDraft<std::string, bool>& dishDraft() const { return dishDraft_; }

  Q_INVOKABLE void select(const QString& id);
  Q_INVOKABLE void setSearch(const QString& text);
  Q_INVOKABLE void retry();
  Q_INVOKABLE void newChoice();
  Q_INVOKABLE void editChoice();
  Q_INVOKABLE void toggleCategory(const QString& categoryId);
  Q_INVOKABLE void toggleDish(const QString& dishId);
  Q_INVOKABLE void save();
  Q_INVOKABLE void cancel();
  Q_INVOKABLE void deleteChoice();
  // A new choice saved in the editor: it is selected with the drafts dropped.
  void choiceSaved(const QString& choiceId);

 Q_SIGNALS:
  void changed();

 private:
  void rebuild();
  // The lists QML shows, from the lists kept and the drafts; the dish lines follow the search too.
  void showLists();
  void showDishLines();
  // The lists, brought up to date when first read: the page keeps this model while another tab
  // shows, and a large menu's dish lines would cost that tab's first frame.
  const MenuChoicesTabModel& shownLists() const;
  void settle(const MenuChoice& choice);
  void dropDraft();
  void goTo(std::optional<std::string> id);
  QQuickItem* context() const { return page_.view(); }
  ProviderContainer* followed() const { return page_.container(); }
  bool allKnown() const {
    return choiceValue_.known() && dishValue_.known() && categoryValue_.known() && editable_.known() && settings_.known();
  }
  void listsChanged() {
    if (allKnown()) rebuild();
  }
  const MenuCategoryModel* categoryById(const std::string& id) const;
  const MenuItemModel* dishById(const std::string& id) const;
  bool storedOn(const MenuCategoryModel& category) const;
  bool ownOn(const MenuItemModel& dish) const;
  QCoro::Task<void> guardThenSelect(std::string id);
  QCoro::Task<void> guardThenNewChoice();
  QCoro::Task<void> runSave();
  QCoro::Task<void> askCancel();
  QCoro::Task<void> runDelete();

  ScreenModel& page_;
  UnsavedDraftRegistration draftRegistration_;

  std::optional<std::string> selected_;
  MenuDraft<std::string, bool> categoryDraft_;
  MenuDraft<std::string, bool> dishDraft_;
  QString search_;
  bool busy_ = false;
  bool hasChanges_ = false;
  std::vector<MenuItemModel> dishes_;
  std::vector<MenuCategoryModel> categories_;
  std::vector<MenuChoice> choices_;
  AsyncFact listsFact_;
  std::unique_ptr<RowList<ChoiceListRow>> rows_;
  std::unique_ptr<RowList<ChoiceAnswerPill>> answers_;
  std::unique_ptr<RowList<ChoiceCategoryChip>> categoryChips_;
  std::unique_ptr<RowList<ChoiceDishLine>> dishLines_;
  QString dishesNote_;
  int dishGroupCount_ = 0;
  // Whether the lists were read (from then on each change updates them at once), and whether
  // they missed a change before that.
  mutable bool listsRead_ = false;
  bool listsStale_ = true;
  // Watched in the page's container; the tab is built once all of them are given, so the first
  // subscription builds it once rather than once per list.
  WatchedOf<decltype(menuChoicesProvider)> choiceValue_{page_, menuChoicesProvider, [this] { listsChanged(); }};
  WatchedOf<decltype(menuProvider)> dishValue_{page_, menuProvider, [this] { listsChanged(); }};
  WatchedOf<decltype(menuCategoriesProvider)> categoryValue_{page_, menuCategoriesProvider, [this] { listsChanged(); }};
  WatchedOf<decltype(menuEditableProvider)> editable_{page_, menuEditableProvider, [this] { listsChanged(); }};
  WatchedOf<decltype(knownBusinessSettingsProvider)> settings_{page_, knownBusinessSettingsProvider, [this] { listsChanged(); }};
};

}  // namespace quorvel

#pragma once

// The decisions behind the Menu page's Dishes tab: the loaded lists, the category chips, the
// search and chip filter over a lazily shown list of rows, the editing controls and the menu
// actions each member is offered. Owned by MenuManagementModel for the page's life, so the
// search and the chip survive switching tabs.

#include "core/providers/async_value.h"
#include "core/providers/provider_container.h"
#include "features/menu/models/menu_category_model.h"
#include "features/menu/models/menu_copy.h"
#include "features/menu/models/menu_item_model.h"
#include "features/menu/presentation/menu_dish_rules.h"
#include "shared/widgets/async_data_view.h"
#include "core/data/business/business_scope.h"
#include "core/data/firebase/auth_state_provider.h"
#include "features/menu/providers/menu_derived_providers.h"
#include "features/menu/providers/menu_providers.h"
#include "shared/widgets/row_list.h"
#include "shared/widgets/screen_model.h"
#include "shared/widgets/watched.h"

#include <QAbstractListModel>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <vector>

namespace quorvel {

// The shown dishes as rows; a row's texts are made when the view asks for them.
class MenuDishRows : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the Dishes tab")

 public:
  enum Role { DishIdRole = Qt::UserRole + 1, NameRole, ChoicesRole, CategoryRole, PriceRole, AvailableRole, StatusRole };

  explicit MenuDishRows(QObject* parent = nullptr) : QAbstractListModel(parent) {}

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  // The whole shown list at once: a keystroke can change any of it.
  void show(std::shared_ptr<const std::vector<MenuItemModel>> dishes, const DishSearchIndex* index,
            std::vector<std::size_t> positions);
  const std::vector<std::size_t>& positions() const { return positions_; }
  const MenuItemModel& dishAt(int row) const { return (*dishes_)[positions_[static_cast<std::size_t>(row)]]; }

 private:
  std::shared_ptr<const std::vector<MenuItemModel>> dishes_;
  const DishSearchIndex* index_ = nullptr;
  std::vector<std::size_t> positions_;
};

// The category label of a dish row: its name, or "Uncategorized" when it is missing.
QString dishCategoryLabel(const MenuCategoryModel* category);
// "Active" or "Hidden".
QString dishStatusText(bool available);

// A category chip above the dishes, dark while it filters them.
struct DishChipRow {
  QString key;
  QString label;
  bool selected = false;
  bool operator==(const DishChipRow&) const = default;
};

// An entry of the menu actions button, by its value: "import", "restore" or "delete".
struct MenuActionEntry {
  QString value;
  QString title;
  QString icon;
  bool danger = false;
  bool operator==(const MenuActionEntry&) const = default;
};

class MenuDishesTabModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Owned by the Menu page")
  Q_PROPERTY(quorvel::AsyncFact* menuFact READ menuFact CONSTANT)
  Q_PROPERTY(QString failedTitle READ failedTitle CONSTANT)
  Q_PROPERTY(QString searchHint READ searchHint CONSTANT)
  Q_PROPERTY(QString search READ search NOTIFY changed)
  // Roles key, label and selected.
  Q_PROPERTY(quorvel::RowListModel* chips READ chipModel CONSTANT)
  Q_PROPERTY(quorvel::MenuDishRows* rows READ rows CONSTANT)
  Q_PROPERTY(bool empty READ empty NOTIFY changed)
  Q_PROPERTY(QString emptyText READ emptyText CONSTANT)
  Q_PROPERTY(QString addItemText READ addItemText CONSTANT)
  Q_PROPERTY(QString addFirstItemText READ addFirstItemText CONSTANT)
  // The table's column titles, by column.
  Q_PROPERTY(QStringList headers READ headers CONSTANT)
  Q_PROPERTY(bool editable READ editable NOTIFY changed)
  Q_PROPERTY(bool offersRestore READ offersRestore NOTIFY changed)
  Q_PROPERTY(bool offersDelete READ offersDelete NOTIFY changed)
  // The menu actions button's entries: roles value, title, iconName and danger.
  Q_PROPERTY(quorvel::RowListModel* menuActions READ menuActionModel CONSTANT)

 public:
  // Follows the menu in the page's container.
  explicit MenuDishesTabModel(ScreenModel& page);
  ~MenuDishesTabModel() override;

  AsyncFact* menuFact() { return &menuFact_; }
  static QString failedTitle() { return QStringLiteral("Couldn't load the menu"); }
  static QString searchHint() { return QStringLiteral("Search menu items..."); }
  QString search() const { return search_; }
  RowListModel* chipModel() const { return chips_; }
  const std::vector<DishChipRow>& chips() const { return chips_->rows(); }
  MenuDishRows* rows() { return &rows_; }
  bool empty() const { return rows_.rowCount() == 0; }
  static QString emptyText() { return QStringLiteral("No menu items found."); }
  static QString addItemText() { return QStringLiteral("Add Item"); }
  static QString addFirstItemText() { return QStringLiteral("Add First Item"); }
  static QStringList headers();
  bool editable() const { return editable_.value(); }
  bool offersRestore() const { return offered_.restore; }
  bool offersDelete() const { return offered_.deleteMenu; }
  RowListModel* menuActionModel() const { return menuActions_; }
  const std::vector<MenuActionEntry>& menuActions() const { return menuActions_->rows(); }

  const std::vector<DishChip>& chipList() const { return chipList_; }
  const std::string& selectedChipKey() const { return selectedChip_; }
  const std::string& shownChipKey() const { return shownChip_; }
  const std::vector<MenuCopySummary>& restorableCopies() const { return copies_; }

  Q_INVOKABLE void setSearch(const QString& text);
  Q_INVOKABLE void selectChip(const QString& key);
  Q_INVOKABLE void retry();
  Q_INVOKABLE static bool topBarInOneRow(double width) { return dishTopBarInOneRow(width); }
  Q_INVOKABLE static bool listAsTable(double width) { return dishListAsTable(width); }
  // The dish of a shown row, for the editor.
  Q_INVOKABLE QString dishIdAt(int row) const;
  // The loaded dish with the id, or none.
  std::optional<MenuItemModel> dishById(const std::string& id) const;

 Q_SIGNALS:
  void changed();

 private:
  void rebuildLists();
  // Every list has been given in the followed container.
  bool allKnown() const {
    return auth_.known() && businessId_.known() && copyList_.known() && categories_.known() && dishes_.known();
  }
  void listsChanged() {
    if (allKnown()) rebuildLists();
  }
  void refilter();
  // The chips and the menu actions QML shows; then `changed`.
  void showLists();

  ScreenModel& page_;
  bool owner_ = false;
  std::vector<MenuCopySummary> copies_;
  MenuActionsOffered offered_;

  std::shared_ptr<const std::vector<MenuItemModel>> dishList_;
  std::unique_ptr<DishSearchIndex> index_;
  std::vector<DishChip> chipList_;
  QString search_;
  std::string selectedChip_ = kAllDishesChip;
  std::string shownChip_ = kAllDishesChip;
  AsyncFact menuFact_;
  MenuDishRows rows_;
  // Children of this object: the screen's bindings may still read them while it is being destroyed.
  RowList<DishChipRow>* chips_;
  RowList<MenuActionEntry>* menuActions_;
  // Watched in the page's container; the lists are built once all of them are given, so the
  // first subscription builds them once rather than once per list.
  WatchedOf<decltype(menuEditableProvider)> editable_{page_, menuEditableProvider, [this] { Q_EMIT changed(); }};
  WatchedOf<decltype(authStateProvider)> auth_{page_, authStateProvider, [this] { listsChanged(); }};
  WatchedOf<decltype(currentBusinessIdProvider)> businessId_{page_, currentBusinessIdProvider, [this] { listsChanged(); }};
  WatchedOf<decltype(restorableMenuCopiesProvider)> copyList_{page_, restorableMenuCopiesProvider, [this] { listsChanged(); }};
  WatchedOf<decltype(menuCategoriesProvider)> categories_{page_, menuCategoriesProvider, [this] { listsChanged(); }};
  WatchedOf<decltype(menuProvider)> dishes_{page_, menuProvider, [this] { listsChanged(); }};
};

}  // namespace quorvel

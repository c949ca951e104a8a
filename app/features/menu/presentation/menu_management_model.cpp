/*
 * Joins the three tabs into one page: it creates their models, registers the drafts of Categories
 * and Choices with the followed container, and starts the import, delete, restore and dish editor
 * flows. Categories asks for the editor by signal, and the dish itself is looked up in the Dishes
 * tab.
 */
#include "features/menu/presentation/menu_management_model.h"

#include "features/menu/presentation/menu_categories_tab_model.h"
#include "features/menu/presentation/menu_choices_tab_model.h"
#include "features/menu/presentation/dish_editor_model.h"
#include "features/menu/presentation/menu_dishes_tab_model.h"
#include "features/menu/presentation/whole_menu_flows.h"

namespace quorvel {

// drafts_ comes after the tabs because its callbacks use categories_ and choices_.
MenuManagementModel::MenuManagementModel(QObject* parent)
    : ScreenModel(parent),
      dishes_(new MenuDishesTabModel(*this)),
      categories_(new MenuCategoriesTabModel(*this)),
      choices_(new MenuChoicesTabModel(*this)),
      drafts_(
          *this,
          [this](ProviderContainer& container) {
            categories_->registerDraftIn(&container);
            choices_->registerDraftIn(&container);
          },
          [this] {
            categories_->registerDraftIn(nullptr);
            choices_->registerDraftIn(nullptr);
          }) {
  connect(categories_, &MenuCategoriesTabModel::dishEditorWanted, this, &MenuManagementModel::openDishEditor);
}

MenuManagementModel::~MenuManagementModel() = default;

void MenuManagementModel::setCurrentTab(int tab) {
  // Tabs are 0 to 2, in the order of tabTitles; other numbers and the current tab cause no signal.
  if (tab < 0 || tab > 2 || tab == currentTab_) return;
  currentTab_ = tab;
  Q_EMIT currentTabChanged();
}

void MenuManagementModel::runMenuAction(const QString& value) {
  if (value == QLatin1String("import")) {
    importMenu();
  } else if (value == QLatin1String("delete")) {
    // The QPointer turns null if the view is destroyed while the flow still holds it.
    deleteWholeMenu(QPointer<QQuickItem>(view()));
  } else if (value == QLatin1String("restore")) {
    // The copies the menu actions button saw.
    restoreDeletedMenu(QPointer<QQuickItem>(view()), dishes_->restorableCopies());
  }
}

void MenuManagementModel::importMenu() { Q_EMIT importMenuAsked(); }

}  // namespace quorvel

namespace quorvel {

void MenuManagementModel::openDishEditor(const QString& dishId) {
  std::optional<MenuItemModel> dish;
  if (!dishId.isEmpty()) {
    // Looked up at the moment of opening, so the editor starts from the latest loaded dish. An
    // empty id skips this and leaves `dish` empty, which means a new dish.
    dish = dishes_->dishById(dishId.toStdString());
    if (!dish) return;  // gone meanwhile: the list no longer shows it
  }
  quorvel::openDishEditor(QPointer<QQuickItem>(view()), std::move(dish));
}

}  // namespace quorvel

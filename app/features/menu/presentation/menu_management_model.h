#pragma once

// The decisions behind MenuManagementScreen ("/menu-management"): the three tabs' view models,
// kept for the page's life so switching tabs keeps each one's search, chip, selection and staged
// edits, and the menu actions the page starts.

#include "shared/widgets/screen_model.h"
#include "shared/widgets/watched.h"

#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

class MenuDishesTabModel;
class MenuCategoriesTabModel;
class MenuChoicesTabModel;

class MenuManagementModel : public quorvel::ScreenModel {
  Q_OBJECT
  QML_ELEMENT
  Q_MOC_INCLUDE("features/menu/presentation/menu_dishes_tab_model.h")
  Q_MOC_INCLUDE("features/menu/presentation/menu_categories_tab_model.h")
  Q_MOC_INCLUDE("features/menu/presentation/menu_choices_tab_model.h")
  Q_PROPERTY(QStringList tabTitles READ tabTitles CONSTANT)
  Q_PROPERTY(int currentTab READ currentTab WRITE setCurrentTab NOTIFY currentTabChanged)
  Q_PROPERTY(quorvel::MenuDishesTabModel* dishes READ dishes CONSTANT)
  Q_PROPERTY(quorvel::MenuCategoriesTabModel* categories READ categories CONSTANT)
  Q_PROPERTY(quorvel::MenuChoicesTabModel* choices READ choices CONSTANT)
  Q_PROPERTY(QString menuActionsTip READ menuActionsTip CONSTANT)

 public:
  explicit MenuManagementModel(QObject* parent = nullptr);
  ~MenuManagementModel() override;

  static QStringList tabTitles() {
    return {QStringLiteral("Dishes"), QStringLiteral("Categories"), QStringLiteral("Choices")};
  }
  int currentTab() const { return currentTab_; }
  void setCurrentTab(int tab);
  MenuDishesTabModel* dishes() const { return dishes_; }
  MenuCategoriesTabModel* categories() const { return categories_; }
  MenuChoicesTabModel* choices() const { return choices_; }
  static QString menuActionsTip() { return QStringLiteral("Menu actions"); }

  // An entry of the menu actions button by its value: "import", "restore" or "delete".
  Q_INVOKABLE void runMenuAction(const QString& value);
  // The import flow sits above the menu, so the page only asks for it: the route's host starts it.
  Q_INVOKABLE void importMenu();
  // The dish editor for the dish, or for a new dish with an empty id.
  Q_INVOKABLE void openDishEditor(const QString& dishId);

 Q_SIGNALS:
  void currentTabChanged();
  void importMenuAsked();

 private:
  int currentTab_ = 0;
  MenuDishesTabModel* dishes_;
  MenuCategoriesTabModel* categories_;
  MenuChoicesTabModel* choices_;
  // The tabs' unsaved-changes checks, held in the followed container's registry.
  ContainerBound drafts_;
};

}  // namespace quorvel

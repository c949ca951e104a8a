/*
 * Puts fixed menu wording within reach of both QML and C++. QML reads a text as a constant
 * property of the MenuTexts singleton, and C++ calls the static function of the same name, so both
 * get the same string from one definition in menu_texts.cpp. A text meant for QML therefore needs
 * three entries that agree: the Q_PROPERTY line, the static declaration and the definition. Page
 * texts that depend on a count or a name are functions in menu_page_texts.h.
 */
#pragma once

// The menu's words (the Categories and Choices tabs, the dish and choice editors, the choice
// picker, the restore dialogs) in one table: their QML reads them from this singleton, and the
// tests assert them.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

// QML_ELEMENT registers the class under its own name and QML_SINGLETON gives one instance per QML
// engine, so QML writes MenuTexts.answer without creating anything. CONSTANT promises that a value
// stays the same for the life of the object: bindings read it without watching for a change, so a
// text that could change while the app runs would need a NOTIFY signal instead. QML finds a
// property by its name, so renaming one here means changing the QML that uses it; the C++ compiler
// won't point at the places left behind.
class MenuTexts : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QString answer READ answer CONSTANT)
  Q_PROPERTY(QString extraCharge READ extraCharge CONSTANT)
  Q_PROPERTY(QString noneLabel READ noneLabel CONSTANT)
  Q_PROPERTY(QString removeAnswer READ removeAnswer CONSTANT)
  Q_PROPERTY(QString preselectedHint READ preselectedHint CONSTANT)
  Q_PROPERTY(QString questionLabel READ questionLabel CONSTANT)
  Q_PROPERTY(QString questionExample READ questionExample CONSTANT)
  Q_PROPERTY(QString howManyLabel READ howManyLabel CONSTANT)
  Q_PROPERTY(QString justOne READ justOne CONSTANT)
  Q_PROPERTY(QString anyNumber READ anyNumber CONSTANT)
  Q_PROPERTY(QString upToEllipsis READ upToEllipsis CONSTANT)
  Q_PROPERTY(QString upToHowMany READ upToHowMany CONSTANT)
  Q_PROPERTY(QString requiredLabel READ requiredLabel CONSTANT)
  Q_PROPERTY(QString yesAlways READ yesAlways CONSTANT)
  Q_PROPERTY(QString noOptional READ noOptional CONSTANT)
  Q_PROPERTY(QString answers READ answers CONSTANT)
  Q_PROPERTY(QString extraChargeHint READ extraChargeHint CONSTANT)
  Q_PROPERTY(QString noAnswersYet READ noAnswersYet CONSTANT)
  Q_PROPERTY(QString preview READ preview CONSTANT)
  Q_PROPERTY(QString previewHint READ previewHint CONSTANT)
  Q_PROPERTY(QString addAnswer READ addAnswer CONSTANT)
  Q_PROPERTY(QString addChoice READ addChoice CONSTANT)
  Q_PROPERTY(QString addChoices READ addChoices CONSTANT)
  Q_PROPERTY(QString newChoice READ newChoice CONSTANT)
  Q_PROPERTY(QString savedChoices READ savedChoices CONSTANT)
  Q_PROPERTY(QString remove READ remove CONSTANT)
  Q_PROPERTY(QString deleteItem READ deleteItem CONSTANT)
  Q_PROPERTY(QString basicInformation READ basicInformation CONSTANT)
  Q_PROPERTY(QString itemName READ itemName CONSTANT)
  Q_PROPERTY(QString category READ category CONSTANT)
  Q_PROPERTY(QString addNewCategory READ addNewCategory CONSTANT)
  Q_PROPERTY(QString basePrice READ basePrice CONSTANT)
  Q_PROPERTY(QString description READ description CONSTANT)
  Q_PROPERTY(QString itemAvailable READ itemAvailable CONSTANT)
  Q_PROPERTY(QString choices READ choices CONSTANT)
  Q_PROPERTY(QString dishChoicesHint READ dishChoicesHint CONSTANT)
  Q_PROPERTY(QString noChoicesYet READ noChoicesYet CONSTANT)
  Q_PROPERTY(QString restoreTitle READ restoreTitle CONSTANT)
  Q_PROPERTY(QString restoreMessage READ restoreMessage CONSTANT)
  Q_PROPERTY(QString restoreMenu READ restoreMenu CONSTANT)
  Q_PROPERTY(QString deletedMenu READ deletedMenu CONSTANT)
  Q_PROPERTY(QString beforeRestoring READ beforeRestoring CONSTANT)
  Q_PROPERTY(QString newCategoryName READ newCategoryName CONSTANT)
  // The Categories and Choices tabs.
  Q_PROPERTY(QString nameAndColour READ nameAndColour CONSTANT)
  Q_PROPERTY(QString nameLabel READ nameLabel CONSTANT)
  Q_PROPERTY(QString colour READ colour CONSTANT)
  Q_PROPERTY(QString everyDishAsks READ everyDishAsks CONSTANT)
  Q_PROPERTY(QString takeOff READ takeOff CONSTANT)
  Q_PROPERTY(QString noDishesInCategory READ noDishesInCategory CONSTANT)
  Q_PROPERTY(QString deleteCategory READ deleteCategory CONSTANT)
  Q_PROPERTY(QString moveDishesTo READ moveDishesTo CONSTANT)
  Q_PROPERTY(QString chooseMoveTarget READ chooseMoveTarget CONSTANT)
  Q_PROPERTY(QString uncategorizedNote READ uncategorizedNote CONSTANT)
  Q_PROPERTY(QString dishes READ dishes CONSTANT)
  Q_PROPERTY(QString moveToCategory READ moveToCategory CONSTANT)
  Q_PROPERTY(QString assign READ assign CONSTANT)
  Q_PROPERTY(QString choiceTitle READ choiceTitle CONSTANT)
  Q_PROPERTY(QString editChoice READ editChoice CONSTANT)
  Q_PROPERTY(QString inCategories READ inCategories CONSTANT)
  Q_PROPERTY(QString noCategories READ noCategories CONSTANT)
  Q_PROPERTY(QString alsoOnDishes READ alsoOnDishes CONSTANT)
  Q_PROPERTY(QString alsoOnDishesHint READ alsoOnDishesHint CONSTANT)
  Q_PROPERTY(QString searchDishes READ searchDishes CONSTANT)
  Q_PROPERTY(QString deleteChoice READ deleteChoice CONSTANT)

 public:
  // The QML engine can build a singleton itself only through a default constructor or a static
  // create function. The default for parent supplies the first, so keep it callable without
  // arguments if parameters are added.
  explicit MenuTexts(QObject* parent = nullptr) : QObject(parent) {}

  // Static, so C++ code gets a text without an engine or an instance. The code moc generates for a
  // property calls the READ function through the object, which C++ allows for a static member too.
  static QString answer();
  static QString extraCharge();
  static QString noneLabel();
  static QString removeAnswer();
  static QString preselectedHint();
  static QString questionLabel();
  static QString questionExample();
  static QString howManyLabel();
  static QString justOne();
  static QString anyNumber();
  static QString upToEllipsis();
  static QString upToHowMany();
  static QString requiredLabel();
  static QString yesAlways();
  static QString noOptional();
  static QString answers();
  static QString extraChargeHint();
  static QString noAnswersYet();
  static QString preview();
  static QString previewHint();
  static QString addAnswer();
  static QString addChoice();
  static QString addChoices();
  static QString newChoice();
  static QString savedChoices();
  static QString remove();
  static QString deleteItem();
  static QString basicInformation();
  static QString itemName();
  static QString category();
  static QString addNewCategory();
  static QString basePrice();
  static QString description();
  static QString itemAvailable();
  static QString choices();
  static QString dishChoicesHint();
  static QString noChoicesYet();
  static QString restoreTitle();
  static QString restoreMessage();
  static QString restoreMenu();
  static QString deletedMenu();
  static QString beforeRestoring();
  static QString newCategoryName();
  // From here to deleteChoice come the accessors for the second group of properties above, in the
  // same order, which makes a missing one easy to spot.
  static QString nameAndColour();
  static QString nameLabel();
  static QString colour();
  static QString everyDishAsks();
  static QString takeOff();
  static QString noDishesInCategory();
  static QString deleteCategory();
  static QString moveDishesTo();
  static QString chooseMoveTarget();
  static QString uncategorizedNote();
  static QString dishes();
  static QString moveToCategory();
  static QString assign();
  static QString choiceTitle();
  static QString editChoice();
  static QString inCategories();
  static QString noCategories();
  static QString alsoOnDishes();
  static QString alsoOnDishesHint();
  static QString searchDishes();
  // The last accessor with a Q_PROPERTY. The one after it has none, so QML can't read it from the
  // singleton and it is there for C++ callers.
  static QString deleteChoice();
  // Under an extra charge the editors could not read.
  static QString chargeProblem();
};

}  // namespace quorvel

/*
 * Holds the wording behind the MenuTexts singleton, one static function per text and no state. A
 * call reads no file, setting or translation, so changing a word here changes it wherever that
 * accessor is used. The functions stand in the order of the header's declarations; adding a new
 * text at the same place in both keeps the two easy to compare.
 */
#include "features/menu/presentation/menu_texts.h"

namespace quorvel {

// QStringLiteral lays the characters out in the program at compile time and the QString returned
// points at them, so a call copies no text. The macro takes only a string literal, so a text with
// a number or a name in it has to be joined from pieces, as menu_page_texts.cpp does.
QString MenuTexts::answer() { return QStringLiteral("Answer"); }
QString MenuTexts::extraCharge() { return QStringLiteral("Extra charge"); }
QString MenuTexts::noneLabel() { return QStringLiteral("None"); }
QString MenuTexts::removeAnswer() { return QStringLiteral("Remove answer"); }
QString MenuTexts::preselectedHint() { return QStringLiteral("Picked already when the dish is opened"); }
QString MenuTexts::questionLabel() { return QStringLiteral("What should the waiter ask?"); }
QString MenuTexts::questionExample() { return QStringLiteral("e.g. Spice level"); }
// This question and the four texts after it read as one set: the label, the answers "Just one",
// "Any number" and "Up to ...", and the follow-up "Up to how many?". Reword them together so that
// the answers still fit the question.
QString MenuTexts::howManyLabel() { return QStringLiteral("How many can the customer pick?"); }
QString MenuTexts::justOne() { return QStringLiteral("Just one"); }
QString MenuTexts::anyNumber() { return QStringLiteral("Any number"); }
QString MenuTexts::upToEllipsis() { return QStringLiteral("Up to ..."); }
QString MenuTexts::upToHowMany() { return QStringLiteral("Up to how many?"); }
// Worded as a yes or no question, which "Yes, always" and "No, optional" answer; turning the
// question round would reverse what those two say.
QString MenuTexts::requiredLabel() { return QStringLiteral("Must the waiter ask every time?"); }
QString MenuTexts::yesAlways() { return QStringLiteral("Yes, always"); }
QString MenuTexts::noOptional() { return QStringLiteral("No, optional"); }
QString MenuTexts::answers() { return QStringLiteral("Answers"); }
QString MenuTexts::extraChargeHint() { return QStringLiteral("Leave the extra charge blank for no charge."); }
QString MenuTexts::noAnswersYet() { return QStringLiteral("No answers yet."); }
QString MenuTexts::preview() { return QStringLiteral("Preview"); }
QString MenuTexts::previewHint() { return QStringLiteral("What the waiter sees."); }
QString MenuTexts::addAnswer() { return QStringLiteral("Add Answer"); }
QString MenuTexts::addChoice() { return QStringLiteral("Add a Choice"); }
QString MenuTexts::addChoices() { return QStringLiteral("Add Choices"); }
QString MenuTexts::newChoice() { return QStringLiteral("New Choice"); }
QString MenuTexts::savedChoices() { return QStringLiteral("Saved choices"); }
QString MenuTexts::remove() { return QStringLiteral("Remove"); }
QString MenuTexts::deleteItem() { return QStringLiteral("Delete Item"); }
QString MenuTexts::basicInformation() { return QStringLiteral("Basic Information"); }
QString MenuTexts::itemName() { return QStringLiteral("Item Name"); }
QString MenuTexts::category() { return QStringLiteral("Category"); }
QString MenuTexts::addNewCategory() { return QStringLiteral("Add new category"); }
QString MenuTexts::basePrice() { return QStringLiteral("Base Price"); }
QString MenuTexts::description() { return QStringLiteral("Description"); }
QString MenuTexts::itemAvailable() { return QStringLiteral("Item available"); }
QString MenuTexts::choices() { return QStringLiteral("Choices"); }
QString MenuTexts::dishChoicesHint() { return QStringLiteral("What the waiter asks when adding this dish."); }
QString MenuTexts::noChoicesYet() { return QStringLiteral("No choices yet."); }
QString MenuTexts::restoreTitle() { return QStringLiteral("Restore deleted menu?"); }
// Tells the owner what the copy replaces: a dish counts as the same only when both its name and
// its category match, while a category or choice is matched by name alone. This is only text, so a
// change to how a restore matches has to be carried over here by hand.
QString MenuTexts::restoreMessage() { return QStringLiteral("Choose a deleted menu. Dishes with the same name in the same category, and categories and choices with the same name, are replaced by the copy. Anything else is kept."); }
QString MenuTexts::restoreMenu() { return QStringLiteral("Restore Menu"); }
QString MenuTexts::deletedMenu() { return QStringLiteral("Deleted menu"); }
QString MenuTexts::beforeRestoring() { return QStringLiteral("Before restoring"); }
QString MenuTexts::newCategoryName() { return QStringLiteral("New Category Name"); }

QString MenuTexts::nameAndColour() { return QStringLiteral("Name and Colour"); }
QString MenuTexts::nameLabel() { return QStringLiteral("Name"); }
QString MenuTexts::colour() { return QStringLiteral("Colour"); }
QString MenuTexts::everyDishAsks() { return QStringLiteral("Every dish here asks"); }
QString MenuTexts::takeOff() { return QStringLiteral("Take Off"); }
QString MenuTexts::noDishesInCategory() { return QStringLiteral("No dishes in this category yet."); }
QString MenuTexts::deleteCategory() { return QStringLiteral("Delete Category"); }
QString MenuTexts::moveDishesTo() { return QStringLiteral("Move dishes to"); }
QString MenuTexts::chooseMoveTarget() { return QStringLiteral("Choose the category to move its dishes to."); }
QString MenuTexts::uncategorizedNote() { return QStringLiteral("Dishes whose category this tablet cannot find."); }
QString MenuTexts::dishes() { return QStringLiteral("Dishes"); }
QString MenuTexts::moveToCategory() { return QStringLiteral("Move To Category"); }
QString MenuTexts::assign() { return QStringLiteral("Assign"); }
QString MenuTexts::choiceTitle() { return QStringLiteral("Choice"); }
QString MenuTexts::editChoice() { return QStringLiteral("Edit Choice"); }
QString MenuTexts::inCategories() { return QStringLiteral("Every dish in these categories"); }
QString MenuTexts::noCategories() { return QStringLiteral("No categories yet."); }
QString MenuTexts::alsoOnDishes() { return QStringLiteral("Also on these dishes"); }
QString MenuTexts::alsoOnDishesHint() { return QStringLiteral("Dishes that ask it themselves, whatever their category."); }
QString MenuTexts::searchDishes() { return QStringLiteral("Search dishes..."); }
QString MenuTexts::deleteChoice() { return QStringLiteral("Delete Choice"); }
// Gives both a plain charge and a negative one as examples, so the reader learns that an amount
// below zero can be meant. The examples use a point for decimals and have no currency sign.
QString MenuTexts::chargeProblem() { return QStringLiteral("Enter a number, like 1.50 or -1.00."); }

}  // namespace quorvel

/*
 * Supplies the import flow's fixed English texts, each getter building its QString afresh with no
 * state behind it. Apart from cancel and chooseCategory, which pass on wording kept elsewhere, the
 * getters return string literals whose data is laid out at compile time, so calling one copies no
 * characters. The literals don't go through tr(), so they stay the same whatever language the
 * system uses.
 */
#include "features/menu_import/presentation/menu_import_texts.h"

#include "features/menu_import/presentation/menu_import_review.h"
#include "shared/widgets/kit_texts.h"

namespace quorvel {

// Takes the kit's word, so this label changes together with the kit's and has no literal here to
// edit.
QString MenuImportTexts::cancel() { return KitTexts::cancel(); }
QString MenuImportTexts::takePhoto() { return QStringLiteral("Take Photo"); }
QString MenuImportTexts::addPhotos() { return QStringLiteral("Add Photos"); }
QString MenuImportTexts::importLabel() { return QStringLiteral("Import"); }
QString MenuImportTexts::moveUp() { return QStringLiteral("Move up"); }
QString MenuImportTexts::moveDown() { return QStringLiteral("Move down"); }
QString MenuImportTexts::remove() { return QStringLiteral("Remove"); }
QString MenuImportTexts::importMenu() { return QStringLiteral("Import Menu"); }
QString MenuImportTexts::importingMenu() { return QStringLiteral("Importing menu"); }
QString MenuImportTexts::savingMenu() { return QStringLiteral("Saving your menu and returning to Menu..."); }
QString MenuImportTexts::warnings() { return QStringLiteral("Warnings"); }
QString MenuImportTexts::priceChanges() { return QStringLiteral("Price Changes"); }
QString MenuImportTexts::categories() { return QStringLiteral("Categories"); }
QString MenuImportTexts::introTitle() { return QStringLiteral("Import Menu with AI"); }
QString MenuImportTexts::introMessage() { return QStringLiteral("Create menu items, categories, prices and choices from photos or a PDF of your menu."); }
QString MenuImportTexts::startImport() { return QStringLiteral("Start Import"); }
QString MenuImportTexts::photoTips() { return QStringLiteral("For best results, take clear photos in order, one per section (for example Mains, Sides, Drinks)."); }
QString MenuImportTexts::reviewBeforeAdding() { return QStringLiteral("Everything can be reviewed and edited before it's added."); }
QString MenuImportTexts::price() { return QStringLiteral("Price"); }
QString MenuImportTexts::category() { return QStringLiteral("Category"); }
// Differs from importingMenu only in the capital M, so a test or screen that compares text exactly
// can't swap the two.
QString MenuImportTexts::importingMenuTitle() { return QStringLiteral("Importing Menu"); }
QString MenuImportTexts::aiImportRunning() { return QStringLiteral("AI import running"); }
QString MenuImportTexts::previousImports() { return QStringLiteral("Previous Imports"); }
QString MenuImportTexts::previousImportsMessage() { return QStringLiteral("Choose a previous import to review."); }
QString MenuImportTexts::uploadingMenu() { return QStringLiteral("Uploading your menu..."); }
// The getter can't be named after its text, because default is a C++ keyword.
QString MenuImportTexts::defaultAnswer() { return QStringLiteral("Default"); }
QString MenuImportTexts::preparing() { return QStringLiteral("Preparing..."); }
// Returns a named constant rather than a literal, so code that uses the constant directly shows
// the same words as the QML.
QString MenuImportTexts::chooseCategory() { return kChooseACategory; }

}  // namespace quorvel

/*
 * Prepares a restaurant for service through the till's window: rooms with tables, dishes with
 * choices, the tax rate and a menu read from a PDF. The window steps finish by tapping Dashboard,
 * so they can follow one another, but flags such as firstRoom and newCategory must match what the
 * till already holds. writeHarbourMenuPdf stands apart: it touches only the disk and makes a file
 * whose path importMenuPdf can take. Each save is confirmed by its form closing or a message, and
 * then by the new values showing on the page.
 */
#include "setup_steps.h"

#include "till_process.h"

#include "support/menu_test_page.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quorvel::e2e {

void addRoomWithTables(TillProcess& till, const QString& room, const QStringList& tables, int seats, bool firstRoom) {
  till.step(QStringLiteral("Tables page"));
  till.tapText(QStringLiteral("Tables"));
  // The flag must match the till: without rooms the page itself offers Add Room, afterwards the
  // button is reached through Edit Layout.
  if (firstRoom) {
    till.see(QStringLiteral("No rooms yet."));
    till.shot(QStringLiteral("tables_empty"));
    till.tapText(QStringLiteral("Add Room"));
  } else {
    till.tapText(QStringLiteral("Edit Layout"));
    till.tapText(QStringLiteral("Add Room"));
  }

  till.step(QStringLiteral("adding the room ") + room);
  till.see(QStringLiteral("Room Name"));
  till.type(QStringLiteral("textPromptInput"), room);
  till.shot(QStringLiteral("add_room"));
  till.key(QStringLiteral("Return"));
  till.gone(QStringLiteral("Room Name"));
  till.seeExactly(room);

  for (const QString& table : tables) {
    till.step(QStringLiteral("adding table ") + table);
    till.tapText(QStringLiteral("Add Table"));
    till.see(QStringLiteral("New Table"));
    // The stepper is tapped once for each seat, so four taps give four seats, and zero would leave
    // it on "Choose".
    till.type(QStringLiteral("tableNameInput"), table);
    // The stepper starts on "Choose": the first tap gives one seat.
    for (int seat = 0; seat < seats; ++seat) till.tapText(QStringLiteral("+"));
    till.tapText(QStringLiteral("Square"));
    if (table == tables.first()) till.shot(QStringLiteral("new_table"));
    // The panel's Add Table, drawn over the page's.
    till.tapText(QStringLiteral("Add Table"));
    // The page and the panel both have an Add Table button. The panel must be gone before the next
    // round, or the tap meant to open a new one could land on the old.
    till.gone(QStringLiteral("New Table"));
  }
  till.shot(QStringLiteral("layout_edited"));

  till.step(QStringLiteral("saving the layout"));
  till.tapText(QStringLiteral("Done"));
  till.see(QStringLiteral("Layout saved."));
  // Edit Layout coming back shows that the page has left editing; the names are then checked on
  // the saved floor.
  till.see(QStringLiteral("Edit Layout"));
  for (const QString& table : tables) till.seeExactly(table);
  till.shot(QStringLiteral("layout_saved"));
  till.tapText(QStringLiteral("Dashboard"));
}

void addDishWithChoice(TillProcess& till, const DishWithChoice& dish) {
  till.step(QStringLiteral("Menu page"));
  till.tapText(QStringLiteral("Menu"));
  till.tapText(QStringLiteral("Add Item"));

  till.step(QStringLiteral("dish editor for ") + dish.name);
  till.see(QStringLiteral("Add Menu Item"));
  till.type(QStringLiteral("dish-name"), dish.name);
  till.type(QStringLiteral("dish-price"), dish.price);
  // A new category is named in a prompt and is then expected to be selected in the editor.
  // Otherwise the category must already exist, as it is picked from the list by its name.
  if (dish.newCategory) {
    till.tap(QStringLiteral("dish-add-category"));
    till.step(QStringLiteral("new category ") + dish.category);
    till.see(QStringLiteral("Category Name"));
    till.type(QStringLiteral("textPromptInput"), dish.category);
    till.key(QStringLiteral("Return"));
    till.gone(QStringLiteral("Category Name"));
  } else {
    till.tap(QStringLiteral("dish-category"));
    till.tapText(dish.category);
  }
  till.step(QStringLiteral("dish editor for ") + dish.name);
  till.see(dish.category);

  // An empty choice name skips the whole block, so the answers and mustAsk then have no effect.
  if (!dish.choice.isEmpty()) {
    till.step(QStringLiteral("new choice ") + dish.choice);
    till.tapText(QStringLiteral("Add a Choice"));
    till.see(QStringLiteral("Saved choices"));
    till.tapText(QStringLiteral("New Choice"));
    till.see(QStringLiteral("What should the waiter ask?"));
    till.type(QStringLiteral("choice-name"), dish.choice);
    till.tap(QStringLiteral("choice-pick-one"));
    till.tap(dish.mustAsk ? QStringLiteral("choice-must-ask-yes") : QStringLiteral("choice-must-ask-no"));
    // A new choice opens with one empty answer; each further one comes with Add Answer.
    for (int at = 0; at < int(dish.answers.size()); ++at) {
      // For three answers Add Answer is tapped twice, before the second and the third.
      if (at > 0) till.tapText(QStringLiteral("Add Answer"));
      // The pattern fits the name field of every answer, and `at` picks one of them, counting from
      // zero. The charge field goes by the same count.
      till.type(QStringLiteral("choice-answer-name-*"), dish.answers[at].name, at);
      if (!dish.answers[at].charge.isEmpty())
        till.type(QStringLiteral("choice-answer-charge-*"), dish.answers[at].charge, at);
    }
    till.shot(QStringLiteral("new_choice"));
    till.tapText(QStringLiteral("Add Choice"));
    till.gone(QStringLiteral("What should the waiter ask?"));
    // The choice form lies over the list of saved choices. Both must have closed before the dish
    // can be saved underneath.
    till.gone(QStringLiteral("Saved choices"));
  }
  till.step(QStringLiteral("saving the dish ") + dish.name);
  till.shot(QStringLiteral("dish_editor"));
  till.tapText(QStringLiteral("Add Item"));
  till.gone(QStringLiteral("Add Menu Item"));
  till.see(dish.name);
  // The price is looked for as it was typed, so dish.price needs the form in which the menu shows
  // it.
  till.see(dish.price);
  till.shot(QStringLiteral("dish_added"));
  till.tapText(QStringLiteral("Dashboard"));
}

// `percent` is both typed and looked for afterwards: "20" must show as "20% tax", so it has to be
// written the way the till prints it.
void setTax(TillProcess& till, const QString& percent) {
  till.step(QStringLiteral("Business & Tax"));
  till.tapText(QStringLiteral("Settings"));
  till.tapText(QStringLiteral("Business"));
  till.tap(QStringLiteral("editBusinessLink"));
  till.see(QStringLiteral("Used for prices and tax across the app."));
  till.type(QStringLiteral("taxRateInput"), percent);
  till.shot(QStringLiteral("business_and_tax"));
  till.tapText(QStringLiteral("Save Settings"));
  till.gone(QStringLiteral("Used for prices and tax across the app."));
  till.see(percent + QStringLiteral("% tax"));
  till.shot(QStringLiteral("tax_saved"));
  till.tapText(QStringLiteral("Dashboard"));
}

void importMenuPdf(TillProcess& till, const QString& pdfPath, const ImportCorrection& correction,
                   const QString& imported) {
  till.step(QStringLiteral("menu import"));
  till.tapText(QStringLiteral("Menu"));
  till.tap(QStringLiteral("menuActionsButton"));
  till.tap(QStringLiteral("menuAction-import"));
  till.see(QStringLiteral("Import Menu with AI"));
  till.tapText(QStringLiteral("Start Import"));
  till.tapText(QStringLiteral("Choose File"));

  // The dialog is searched by bare file name and no step changes its folder, so the PDF must be in
  // the folder the dialog opens on.
  const QString fileName = QFileInfo(pdfPath).fileName();
  till.step(QStringLiteral("choosing ") + fileName);
  till.see(QStringLiteral("Menu pages"));
  till.tapText(fileName);
  till.shot(QStringLiteral("file_dialog"));
  till.tapText(QStringLiteral("Open"));

  till.step(QStringLiteral("reading the menu"));
  // The reading runs in the cloud: poppler's words of a short page come back in seconds.
  till.see(QStringLiteral("Review Menu Import"), 120000);
  till.see(correction.readName);
  till.shot(QStringLiteral("review"));

  till.step(QStringLiteral("correcting ") + correction.readName);
  // Name and price are corrected separately, and an empty one keeps what was read. Both are found
  // by the text the reading gave, so readName and readPrice must match it.
  if (!correction.name.isEmpty()) {
    till.doubleTapText(correction.readName);
    till.type(QStringLiteral("reviewNameInput"), correction.name);
    till.key(QStringLiteral("Return"));
    till.seeExactly(correction.name);
  }
  if (!correction.price.isEmpty()) {
    till.doubleTapText(correction.readPrice);
    till.type(QStringLiteral("reviewPriceInput"), correction.price);
    till.key(QStringLiteral("Return"));
    till.see(correction.price);
  }
  till.shot(QStringLiteral("review_corrected"));

  till.step(QStringLiteral("importing"));
  till.tapText(QStringLiteral("Import Menu"));
  till.see(imported, 60000);
  till.gone(QStringLiteral("Review Menu Import"));
  till.shot(QStringLiteral("imported"));
  // The menu must show the corrected name, or the one that was read if there was no correction.
  const QString kept = correction.name.isEmpty() ? correction.readName : correction.name;
  till.seeExactly(kept);
  if (!correction.price.isEmpty()) till.see(correction.price);
  till.tapText(QStringLiteral("Dashboard"));
}

// Returns the path, or an empty string if the file cannot be opened or fully written, so the
// caller has to check it before importing.
QString writeHarbourMenuPdf(const QString& tillFolder) {
  // Creates the folder when it is missing, so the menu can be written before a till has used it.
  QDir().mkpath(tillFolder);
  const QString path = QDir(tillFolder).filePath(QStringLiteral("harbour_menu.pdf"));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return {};
  const QByteArray pdf = testing::shortMenuPdf({{"Tomato Soup", "Starters", 450, ""},
                                                {"Garlic Bread", "Starters", 395, ""},
                                                {"Steak and Ale Pie", "Mains", 1600, ""},
                                                {"Beer Battered Cod", "Mains", 1500, ""},
                                                {"Eton Mess", "Desserts", 595, ""}});
  // The file object is destroyed on return, which flushes and closes it before the caller uses the
  // path.
  return file.write(pdf) == pdf.size() ? path : QString();
}

}  // namespace quorvel::e2e

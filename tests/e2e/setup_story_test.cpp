// A new restaurant set up on one till through its window, on the embedded cloud: the owner
// registers and opens the restaurant, sets the tax, lays out a room of tables and adds a dish
// with a choice; the screens show what was made, and still do after the till starts again.
#include "setup_steps.h"
#include "story_support.h"
#include "till_process.h"


#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorvel::e2e {
namespace {

class SetupStory : public ::testing::Test {
 protected:
  QTemporaryDir folder;
};

TEST_F(SetupStory, TheOwnerSetsTheTaxLaysOutTheFloorAndAddsADishWithAChoice) {
  const QString tillFolder = folder.filePath(QStringLiteral("till"));
  const QStringList tables{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")};
  {
    TillProcess till(QStringLiteral("owner"), tillFolder);
    registerOwner(till, QStringLiteral("olivia@harbour.test"));
    confirmFromMailFolder(till);
    openTheRestaurant(till);

    setTax(till, QStringLiteral("20"));
    addRoomWithTables(till, QStringLiteral("Main Room"), tables);
    addDishWithChoice(till);

    // The dish opened again holds its choice, and the choice its answers and charge.
    till.step(QStringLiteral("the dish opened again"));
    till.tapText(QStringLiteral("Menu"));
    // The only dish: its pencil.
    till.tap(QStringLiteral("menuEditDish-*"));
    till.see(QStringLiteral("Edit Menu Item"));
    till.see(QStringLiteral("Side"));
    till.see(QStringLiteral("Just one \u00B7 Must ask \u00B7 2 answers"));
    till.see(QStringLiteral("Chips"));
    till.see(QStringLiteral("Salad"));
    till.see(QStringLiteral("1.00"));
    till.shot(QStringLiteral("dish_opened_again"));
    till.key(QStringLiteral("Escape"));
    till.gone(QStringLiteral("Edit Menu Item"));
    till.tapText(QStringLiteral("Dashboard"));
    till.quit();
    EXPECT_TRUE(till.warnings().isEmpty());
  }

  // Saved in the cloud, not only on the screen: the till started again shows both.
  TillProcess again(QStringLiteral("restart"), tillFolder);
  again.step(QStringLiteral("the floor after a restart"));
  again.see(QStringLiteral("Today's Sales"), 60000);
  again.tapText(QStringLiteral("Tables"));
  again.see(QStringLiteral("Main Room"));
  for (const QString& table : tables) again.seeExactly(table);
  again.shot(QStringLiteral("floor"));
  again.step(QStringLiteral("the menu after a restart"));
  again.tapText(QStringLiteral("Menu"));
  again.see(QStringLiteral("Fish Pie"));
  again.see(QStringLiteral("12.50"));
  again.shot(QStringLiteral("menu"));
  again.quit();
  EXPECT_TRUE(again.warnings().isEmpty());
}

TEST_F(SetupStory, TheOwnerImportsAOnePageMenu) {
  const QString tillFolder = folder.filePath(QStringLiteral("till"));
  const QString pdf = writeHarbourMenuPdf(tillFolder);
  ASSERT_FALSE(pdf.isEmpty());
  TillProcess till(QStringLiteral("owner"), tillFolder);
  registerOwner(till, QStringLiteral("olivia@harbour.test"));
  confirmFromMailFolder(till);
  openTheRestaurant(till);
  importMenuPdf(till, pdf,
                {QStringLiteral("Beer Battered Cod"), QStringLiteral("\u00A315.00"), QStringLiteral("Battered Cod"),
                 QStringLiteral("15.50")},
                QStringLiteral("Imported 5 menu items and 3 categories."));
  // The corrected dish replaced the one as read, with the rest of the page beside it.
  till.step(QStringLiteral("the imported menu"));
  till.tapText(QStringLiteral("Menu"));
  till.seeExactly(QStringLiteral("Battered Cod"));
  till.gone(QStringLiteral("Beer Battered Cod"));
  for (const char* dish : {"Tomato Soup", "Garlic Bread", "Steak and Ale Pie", "Eton Mess"})
    till.seeExactly(QString::fromUtf8(dish));
  till.seeExactly(QStringLiteral("Desserts"));
  till.shot(QStringLiteral("imported_menu"));
  till.tapText(QStringLiteral("Dashboard"));
  till.quit();
  EXPECT_TRUE(till.warnings().isEmpty());
}

}  // namespace
}  // namespace quorvel::e2e

// The menu import end to end on the in-memory cloud with the real reader: the short two-column
// test page read by the cloud into a menu that already holds one of its dishes at another price.
#include "core/data/firebase/cloud_backend.h"
#include "core/platform/folder_roots.h"
#include "support/menu_import_story.h"
#include "support/menu_test_page.h"
#include "support/temporary_folders.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quorvel::testing {
namespace {

const ReviewedDish* reviewedDish(const MenuImportStoryRun& run, const std::string& name) {
  const auto found = std::find_if(run.reviewed.begin(), run.reviewed.end(), [&](const ReviewedDish& d) { return d.name == name; });
  return found == run.reviewed.end() ? nullptr : &*found;
}

bool warns(const ReviewedDish& dish, const std::string& text) { return std::ranges::count(dish.warnings, text) == 1; }

struct MenuImportEndToEnd : ::testing::Test {
  TemporaryFolders roots;
  std::shared_ptr<cloud::CloudBackend> backend = cloud::CloudBackend::inMemory();
  MenuImportStory story{backend->connectDevice(), roots.state()};
  void SetUp() override { story.registerWithMenu(); }
};

TEST_F(MenuImportEndToEnd, TheReviewShowsTheMenusDishAndItsChangeAndTheTypedPricesAreWritten) {
  const std::map<std::string, QString> typed{{"Garlic Bread", "3.95"}, {"Market Fish", "17,50"}};
  const std::map<std::string, double> typedPrices{{"Garlic Bread", 3.95}, {"Market Fish", 17.5}};
  const MenuImportStoryRun run = story.import(shortMenuPdf(), {.typedPrices = typed, .tickChanges = true});

  // The review: every printed dish under its heading; the menu's Fish Pie marked and left out,
  // its change offered and tickable; "Price" asked on each unpriced dish and on no other.
  ASSERT_EQ(run.reviewed.size(), shortMenuDishes().size());
  for (const PrintedDish& printed : shortMenuDishes()) {
    SCOPED_TRACE(printed.name);
    const ReviewedDish* dish = reviewedDish(run, printed.name);
    ASSERT_TRUE(dish);
    EXPECT_EQ(dish->group, printed.category);
    const bool onTheMenu = printed.name == "Fish Pie";
    EXPECT_EQ(dish->included, !onTheMenu);
    EXPECT_EQ(warns(*dish, "Already in your menu"), onTheMenu);
    EXPECT_EQ(dish->asksPrice, printed.pence == 0);
    EXPECT_EQ(warns(*dish, "No price was found for this dish. Enter a price."), printed.pence == 0);
  }
  ASSERT_EQ(run.offeredChanges.size(), 1u);
  EXPECT_EQ(run.offeredChanges[0].name, "Fish Pie");
  EXPECT_EQ(run.offeredChanges[0].oldPrice, kStoredFishPiePrice);
  EXPECT_EQ(run.offeredChanges[0].newPrice, 14.0);
  EXPECT_TRUE(run.offeredChanges[0].canTick);

  // The write landed and the toast names its counts: five new dishes, Starters new (Mains was
  // there), Fish Pie's price updated in place.
  ASSERT_TRUE(run.result) << "refused: " << run.refused << ", toast: " << run.toast.toStdString();
  EXPECT_EQ(run.toast, "Imported 5 menu items and 1 category. Updated 1 price.");
  const StoredMenu menu = readStoredMenu(story.menuJsonLines());
  ASSERT_EQ(menu.dishes.size(), shortMenuDishes().size());
  for (const PrintedDish& printed : shortMenuDishes()) {
    SCOPED_TRACE(printed.name);
    const auto stored = menu.dishes.find(printed.name);
    ASSERT_NE(stored, menu.dishes.end());
    EXPECT_EQ(stored->second.stored, 1);
    EXPECT_EQ(stored->second.category, printed.category);
    EXPECT_DOUBLE_EQ(stored->second.price, printed.pence ? double(printed.pence) / 100 : typedPrices.at(printed.name));
  }
  for (const char* category : {"Starters", "Mains"}) EXPECT_EQ(std::ranges::count(menu.categories, category), 1) << category;

  // The history keeps the read page's draft, marked imported once the write is done.
  story.waitForMarks();
  const std::vector<std::string> history = story.historyJsonLines();
  ASSERT_EQ(history.size(), 1u);
  EXPECT_NE(history[0].find(R"("status":"imported")"), std::string::npos) << history[0];
  EXPECT_NE(history[0].find(R"("sourceType":"pdf")"), std::string::npos) << history[0];
}

// "Import Menu" asks for the one price left empty and nothing is written; the draft stays in the
// history unmarked for another go.
TEST_F(MenuImportEndToEnd, AnUnpricedDishLeftEmptyStopsTheImportBeforeAnyWrite) {
  const MenuImportStoryRun run = story.import(shortMenuPdf(), {.typedPrices = {{"Garlic Bread", "3.95"}}, .tickChanges = true});
  EXPECT_FALSE(run.result);
  EXPECT_EQ(run.refused, "Market Fish: price");
  const StoredMenu menu = readStoredMenu(story.menuJsonLines());
  ASSERT_EQ(menu.dishes.size(), 1u);
  EXPECT_EQ(menu.dishes.begin()->second.price, kStoredFishPiePrice);
  const std::vector<std::string> history = story.historyJsonLines();
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0].find(R"("status":"imported")"), std::string::npos) << history[0];
}

}  // namespace
}  // namespace quorvel::testing

// The menu import end to end on the in-memory cloud with the real reader: the drawn two-column
// page read by the cloud into a menu that already holds one of its dishes at another price.
#include "core/data/firebase/cloud_backend.h"
#include "core/platform/folder_roots.h"
#include "features/menu_import/presentation/menu_import_review.h"
#include "support/menu_import_story.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quorvel::testing {
namespace {

const ReviewedDish* reviewedDish(const MenuImportStoryRun& run, const std::string& name) {
  const auto found = std::find_if(run.reviewed.begin(), run.reviewed.end(), [&](const ReviewedDish& d) { return d.name == name; });
  return found == run.reviewed.end() ? nullptr : &*found;
}

struct MenuImportEndToEnd : ::testing::Test {
  ScopedFolderRoots roots;
  std::shared_ptr<cloud::CloudBackend> backend = cloud::CloudBackend::inMemory();
  MenuImportStory story{backend->connectDevice()};
  void SetUp() override { story.registerWithMenu(); }
};

TEST_F(MenuImportEndToEnd, TheReviewShowsTheMenusDishAndItsChangeAndTheTypedPricesAreWritten) {
  MenuImportAnswers answers;
  answers.typedPrices = {{"Garlic Bread", "3.95"}, {"Market Fish", "17,50"}};
  const MenuImportStoryRun run = story.import(twoColumnMenuPdf(), answers);

  // The review: the menu's Fish Pie marked and left out, its change offered and tickable, a
  // "Price" on each unpriced dish and on no other.
  const ReviewedDish* pie = reviewedDish(run, "Fish Pie");
  ASSERT_TRUE(pie) << "read: " << run.reviewed.size() << " dishes";
  EXPECT_FALSE(pie->included);
  EXPECT_TRUE(std::ranges::count(pie->warnings, std::string("Already in your menu")));
  ASSERT_EQ(run.offeredChanges.size(), 1u);
  EXPECT_EQ(run.offeredChanges[0].name, "Fish Pie");
  EXPECT_EQ(run.offeredChanges[0].oldPrice, kStoredFishPiePrice);
  EXPECT_EQ(run.offeredChanges[0].newPrice, 14.0);
  EXPECT_EQ(run.changeTickable, std::vector<bool>{true});
  const struct {
    const char* name;
    const char* category;
    bool asksPrice;
  } expectedDishes[] = {{"Tomato Soup", "Starters", false}, {"Garlic Bread", "Starters", true},
                        {"Prawn Cocktail", "Starters", false}, {"Market Fish", "Mains", true},
                        {"Lamb Shank", "Mains", false}};
  for (const auto& expected : expectedDishes) {
    const ReviewedDish* dish = reviewedDish(run, expected.name);
    ASSERT_TRUE(dish) << expected.name;
    EXPECT_TRUE(dish->included) << expected.name;
    EXPECT_EQ(dish->category, expected.category) << expected.name;
    EXPECT_EQ(dish->asksPrice, expected.asksPrice) << expected.name;
  }
  EXPECT_EQ(run.reviewed.size(), 6u);

  // The write landed and the toast names its counts.
  ASSERT_TRUE(run.result) << run.toast.toStdString();
  EXPECT_EQ(run.toast, "Imported 5 menu items and 1 category. Updated 1 price.");
  const std::vector<std::string> menu = story.menuJsonLines();
  const auto holds = [&](const std::string& part) {
    return std::ranges::any_of(menu, [&](const std::string& line) { return line.find(part) != std::string::npos; });
  };
  for (const char* part : {R"("basePrice":14.0,)", R"("basePrice":3.95,)", R"("basePrice":17.5,)", R"("name":"Starters")"})
    EXPECT_TRUE(holds(part)) << part;
  EXPECT_EQ(std::ranges::count_if(menu, [](const std::string& l) { return l.find(R"("name":"Fish Pie")") != std::string::npos; }), 1)
      << "the menu's own dish is not written twice";

  // The history keeps the read page's draft, marked imported once the write is done.
  story.waitForMarks();
  const std::vector<std::string> history = story.historyJsonLines();
  ASSERT_EQ(history.size(), 1u);
  EXPECT_NE(history[0].find(R"("status":"imported")"), std::string::npos) << history[0];
  EXPECT_NE(history[0].find(R"("sourceType":"pdf")"), std::string::npos) << history[0];
}

TEST_F(MenuImportEndToEnd, AnUnpricedDishLeftEmptyStopsTheImportBeforeAnyWrite) {
  MenuImportAnswers answers;
  answers.typedPrices = {{"Garlic Bread", "3.95"}};  // Market Fish left without a price
  const MenuImportStoryRun run = story.import(twoColumnMenuPdf(), answers);
  EXPECT_FALSE(run.result);
  const std::vector<std::string> menu = story.menuJsonLines();
  EXPECT_EQ(std::ranges::count_if(menu, [](const std::string& l) { return l.find(R"("collection":"menuItems")") != std::string::npos; }), 1);
}

}  // namespace
}  // namespace quorvel::testing

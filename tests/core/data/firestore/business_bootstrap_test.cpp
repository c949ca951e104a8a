/*
 * Runs the first-time setup of a restaurant against a test store and checks the documents it
 * leaves: the restaurant, its join code, settings, owner record and starter menu. The fixture
 * supplies a writer that is online, the owner's device and a scripted source of digits, so the
 * join codes tried are known in advance. Tests run the setup to its end with runTask and then read
 * the store directly through stored. The digit list and its counter are shared by every bootstrap
 * a test makes, so draws add up across runs until a test resets them.
 */
#include "support/test_storage.h"
#include "core/data/firestore/firestore_business_bootstrap.h"
#include "core/data/firestore/starter_menu.h"
#include "features/menu/data/starter_menu_seed.h"

#include "cloud_fixture.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using cloud::testing::Device;
using cloud::testing::user;

class BusinessBootstrapTest : public ::testing::Test {
 protected:
  std::shared_ptr<cloud::DocumentStore> server = quorvel::testing::testDocumentStore();
  Device owner{server, user("u1", "owner@example.com")};
  // The repeated first entry makes a taken code come up twice in a row before a free one is
  // offered.
  std::vector<int> digits{4821, 4821, 1234};
  std::size_t drawn = 0;

  std::shared_ptr<OnlineWriter> writer() {
    return OnlineWriter::create([] { return Stream<ConnectionStatus>::value(ConnectionStatus::online); },
                                OnlineWriter::transactionsOf(owner.client), OnlineWriter::serverChecksOf());
  }
  // Digits are handed out in order and the last one repeats once the list runs out, while drawn
  // goes on counting. With {4821}, twenty draws all give 4821 and drawn ends at 20. The list must
  // not be empty.
  FirestoreBusinessBootstrap bootstrap() {
    return FirestoreBusinessBootstrap(owner.client, &seedStarterMenu, [this] { return digits.at(std::min(drawn++, digits.size() - 1)); });
  }
  // The spaces around the owner's name and the two empty province values are deliberate: the tests
  // expect the name trimmed and the province stored as null.
  DefaultBusiness business() {
    return DefaultBusiness{"u1", "The Golden Dragon", "u1", "owner@example.com", "  Ann Owner ", "GB",
                           "United Kingdom", std::nullopt, std::nullopt, "GBP", "\u00a3", 0.2};
  }
  // Reads as admin, so the access rules play no part in the result. It is empty when no document
  // exists, which is how the tests check for absence.
  std::optional<cloud::ValueMap> stored(const std::string& path) {
    return server->adminRead(cloud::ResourcePath::parse(path)).data;
  }
};

TEST_F(BusinessBootstrapTest, CreatesWhatIsMissingAndIsSafeToRunAgain) {
  testing::runTask(bootstrap().ensureDefaultBusiness(writer(), business()));
  const auto restaurant = stored("businesses/u1");
  ASSERT_TRUE(restaurant);
  EXPECT_EQ(restaurant->at("status").asText(), "active");
  // The letters come from "Golden Dragon", with the leading "The" left out, and the number is the
  // first digit entry.
  EXPECT_EQ(restaurant->at("joinCode").asText(), "QRV-GD-4821");
  // The code is stored twice, on the restaurant and as a document of its own that points back to
  // it; both must agree.
  EXPECT_EQ(stored("joinCodes/QRV-GD-4821")->at("businessId").asText(), "u1");
  EXPECT_EQ(stored("businesses/u1/settings/setup")->at("taxRate"), cloud::Value(0.2));
  EXPECT_TRUE(stored("businesses/u1/settings/setup")->at("provinceCode").isNull());
  EXPECT_EQ(stored("businesses/u1/members/u1")->at("displayName").asText(), "Ann Owner");
  EXPECT_TRUE(stored("businesses/u1/categories/cat_pasta"));
  EXPECT_TRUE(stored("businesses/u1/choices/preset_ice"));
  EXPECT_TRUE(stored("businesses/u1/settings/closingTasks")->at("tasks").asArray().empty());
  // Seeded through the menu's write steps, the starter menu is stored exactly as listed, and the
  // name guard is left alone.
  for (const auto& category : starterCategories())
    EXPECT_EQ(stored("businesses/u1/categories/" + category.id), category.data) << category.id;
  for (const auto& choice : presetChoices())
    EXPECT_EQ(stored("businesses/u1/choices/" + choice.id), choice.data) << choice.id;
  EXPECT_FALSE(stored("businesses/u1/settings/menuNames"));

  // Run again after the owner changed the menu and the checklist: those stay.
  server->adminCommit({{cloud::WriteOperation::Kind::remove, cloud::ResourcePath::parse("businesses/u1/categories/cat_side"), {}},
                       {cloud::WriteOperation::Kind::set, cloud::ResourcePath::parse("businesses/u1/settings/closingTasks"),
                        cloud::ValueMap{{"tasks", cloud::ValueArray{cloud::Value("Mop")}}}}});
  auto renamed = business();
  renamed.businessName = "Golden Dragon II";
  // A second run takes up the new name but keeps the join code, even though the name has changed.
  testing::runTask(bootstrap().ensureDefaultBusiness(writer(), renamed));
  EXPECT_FALSE(stored("businesses/u1/categories/cat_side"));
  EXPECT_EQ(stored("businesses/u1/settings/closingTasks")->at("tasks").asArray().size(), 1u);
  EXPECT_EQ(stored("businesses/u1")->at("name").asText(), "Golden Dragon II");
  EXPECT_EQ(stored("businesses/u1")->at("joinCode").asText(), "QRV-GD-4821");
  // Still one draw in total, so the second run did not even try for a new code.
  EXPECT_EQ(drawn, 1u);
}

TEST_F(BusinessBootstrapTest, AJoinCodeOfAnotherRestaurantIsNeverTaken) {
  server->adminCommit({{cloud::WriteOperation::Kind::set, cloud::ResourcePath::parse("joinCodes/QRV-GD-4821"),
                        cloud::ValueMap{{"businessId", "someone-else"}}}});
  testing::runTask(bootstrap().ensureDefaultBusiness(writer(), business()));
  // The first two draws both give the taken 4821, and the third gives 1234, which is free.
  EXPECT_EQ(stored("businesses/u1")->at("joinCode").asText(), "QRV-GD-1234");
  EXPECT_EQ(stored("joinCodes/QRV-GD-4821")->at("businessId").asText(), "someone-else");
}

TEST_F(BusinessBootstrapTest, GivesUpAfterTwentyTakenCodes) {
  testing::runTask(bootstrap().ensureDefaultBusiness(writer(), business()));
  digits = {4821};
  drawn = 0;
  // A join code of nothing but spaces counts as none, so the next call looks for a new one. The
  // first run has already claimed 4821, the only number left to draw, so every attempt meets a
  // taken code.
  server->adminCommit({{cloud::WriteOperation::Kind::merge, cloud::ResourcePath::parse("businesses/u1"),
                        cloud::ValueMap{{"joinCode", "  "}}}});
  try {
    testing::runTask(bootstrap().ensureJoinCode(writer(), "u1", "The Golden Dragon"));
    // Reached only if no error was thrown, which would otherwise let the test pass unnoticed.
    ADD_FAILURE();
  } catch (const StateError& e) {
    EXPECT_STREQ(e.what(), "Couldn't find a free join code for \"The Golden Dragon\" after 20 attempts.");
  }
  EXPECT_EQ(drawn, 20u);
}

}  // namespace
}  // namespace quorvel

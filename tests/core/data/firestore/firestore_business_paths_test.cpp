/*
 * Checks the document tree's paths by comparing each builder's result with a literal path, by
 * writing through one reference, and by feeding in ids that would break a path. The builders only
 * make references, so most checks need no request; just the write and its read back go to the
 * store.
 */
#include "support/test_storage.h"
#include "cloud_fixture.h"

#include "core/data/firestore/firestore_business_paths.h"

#include <gtest/gtest.h>

#include <functional>

namespace quorvel::cloud {
namespace {

using namespace testing;

struct FirestoreBusinessPathsTest : ::testing::Test {
  std::shared_ptr<DocumentStore> server = quorvel::testing::testDocumentStore();
  // Signed in as own1 so that the write to businesses/own1 below is made by the restaurant's
  // owner.
  Device device{server, user("own1")};
  FirestoreBusinessPaths paths{device.client};
};

TEST_F(FirestoreBusinessPathsTest, BuildsEachPathOfTheTree) {
  const struct {
    const char* name;
    std::string path;
  } cases[] = {
      {"business", paths.business("b1").pathText()},
      {"settings", paths.settings("b1").pathText()},
      {"closingTasks", paths.closingTasks("b1").pathText()},
      {"menuNames", paths.menuNames("b1").pathText()},
      {"members", paths.members("b1").pathText()},
      {"member", paths.member("b1", "u1").pathText()},
      {"memberFavourites", paths.memberFavourites("b1", "u1").pathText()},
      {"invites", paths.invites("b1").pathText()},
      {"roles", paths.roles("b1").pathText()},
      {"role", paths.role("b1", "r1").pathText()},
      {"printers", paths.printers("b1").pathText()},
      {"categories", paths.categories("b1").pathText()},
      {"menuItems", paths.menuItems("b1").pathText()},
      {"choices", paths.choices("b1").pathText()},
      {"rooms", paths.rooms("b1").pathText()},
      {"tables", paths.tables("b1").pathText()},
      {"joinCode", paths.joinCode("QRV-GD-4821").pathText()},
      {"user", paths.user("u1").pathText()},
      {"connectionProbe", paths.joinCode(FirestoreBusinessPaths::kConnectionProbe).pathText()},
  };
  // Matched with the cases by position, so a new builder needs an entry at the same place in both
  // arrays.
  const char* expected[] = {
      "businesses/b1",
      "businesses/b1/settings",
      "businesses/b1/settings/closingTasks",
      "businesses/b1/settings/menuNames",
      "businesses/b1/members",
      "businesses/b1/members/u1",
      "businesses/b1/members/u1/prefs/favourites",
      "businesses/b1/invites",
      "businesses/b1/roles",
      "businesses/b1/roles/r1",
      "businesses/b1/printers",
      "businesses/b1/categories",
      "businesses/b1/menuItems",
      "businesses/b1/choices",
      "businesses/b1/rooms",
      "businesses/b1/tables",
      "joinCodes/QRV-GD-4821",
      "users/u1",
      "joinCodes/_connection-probe",
  };
  // An ASSERT, because the loop indexes both arrays by the length of the first and would run past
  // the end of a shorter second one.
  ASSERT_EQ(std::size(cases), std::size(expected));
  for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].path, expected[i]) << cases[i].name;
}

TEST_F(FirestoreBusinessPathsTest, FavouritesHangUnderTheMemberAndTheProbeIsAJoinCode) {
  // Two steps up are needed: from the favourites document to the "prefs" collection, then to the
  // member document.
  EXPECT_EQ(paths.memberFavourites("b1", "u1").path().parent().parent(), paths.member("b1", "u1").path());
  EXPECT_EQ(paths.joinCode("_connection-probe").pathText(), "joinCodes/_connection-probe");
}

// A written reference reaches the shared server at that path, on the client it was built on.
TEST_F(FirestoreBusinessPathsTest, ReferencesWorkOnTheGivenClient) {
  finish(paths.business("own1").set(ValueMap{{"name", "Golden"}}));
  // Read back by a literal path, so the builder is not checked against itself, and from the
  // server, so a cached copy cannot answer.
  const auto stored = finish(device.client->doc("businesses/own1").get(Source::server));
  ASSERT_TRUE(stored.exists());
  EXPECT_EQ(stored.get("name"), Value("Golden"));
}

// An id that would point elsewhere in the tree is refused before any request.
TEST_F(FirestoreBusinessPathsTest, RefusesIdsThatAreNotOneSegment) {
  // Each builder puts the bad id in one place and valid ids elsewhere, so a refusal must come from
  // that id. The references are discarded and no task is run, so the builder itself has to throw.
  const std::function<void(std::string_view)> builders[] = {
      [&](std::string_view id) { paths.business(id); },
      [&](std::string_view id) { paths.member("b1", id); },
      [&](std::string_view id) { paths.memberFavourites(id, "u1"); },
      [&](std::string_view id) { paths.role("b1", id); },
      [&](std::string_view id) { paths.joinCode(id); },
      [&](std::string_view id) { paths.user(id); },
  };
  // The slash in "b1/members" would add a segment and turn a document path into another place in
  // the tree. Names of the form __name__ are reserved in Firestore.
  for (const char* bad : {"", ".", "..", "b1/members", "__name__"}) {
    for (const auto& build : builders) {
      try {
        build(bad);
        // ADD_FAILURE records the problem and goes on, so one run reports every accepted pair of
        // id and builder.
        ADD_FAILURE() << "accepted \"" << bad << "\"";
      } catch (const CloudException& error) {
        EXPECT_EQ(error.code(), "invalid-argument") << bad;
      }
    }
  }
}

}  // namespace
}  // namespace quorvel::cloud

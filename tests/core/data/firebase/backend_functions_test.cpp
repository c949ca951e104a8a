/*
 * Runs the backend's callable functions in process over an account store and a document store,
 * then reads both stores to see what was removed and what stayed. A test seeds documents through
 * put, takes an ID token from a session, and sends a function name, a JSON body and the token
 * through call, which boils the reply down to two statuses. The functions hold the same two stores
 * as the fixture, so their deletions show at once in exists and accounts->account. Seeding comes
 * before the call, because the answer depends on the documents found at that moment.
 */
#include "support/test_storage.h"
#include "accounts_fixture.h"

#include "../firestore/cloud_fixture.h"
#include "core/data/firebase/backend_functions.h"
#include "core/data/firestore/document_store.h"
#include "core/errors/error_types.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace quorvel::cloud {
namespace {

using namespace testing;

struct BackendFunctionsTest : ::testing::Test {
  // Declaration order matters here: the functions take both stores, the sessions are made by the
  // account store, and the restaurant ID is read from the owner's session.
  std::shared_ptr<DocumentStore> documents = quorvel::testing::testDocumentStore();
  std::shared_ptr<AccountStore> accounts = std::make_shared<AccountStore>(cheapAccounts());
  BackendFunctions functions{documents, accounts};
  SignedInSession owner = accounts->createAccount("owner@example.com", "secret1");
  SignedInSession staff = accounts->createAccount("staff@example.com", "secret1");
  // The owner's uid doubles as the restaurant's document ID. "members/" + restaurant is therefore
  // the owner's own member record.
  std::string restaurant = owner.account.uid;

  void put(const std::string& path, ValueMap data) {
    // The commit names no caller, so a test can seed documents belonging to any account.
    documents->adminCommit({WriteOperation{WriteOperation::Kind::set, ResourcePath::parse(path), std::move(data)}});
  }
  bool exists(const std::string& path) const { return documents->adminRead(ResourcePath::parse(path)).data.has_value(); }
  std::string token(const SignedInSession& session) const { return accounts->issueIdToken(session.refreshToken); }

  // callableStatus is empty for a 200 and otherwise holds the error's status text, such as
  // "NOT_FOUND".
  struct Answer {
    int status;
    std::string callableStatus;
  };
  Answer call(const std::string& name, const std::string& body, const std::string& bearer) {
    const FunctionResponse response = functions.handle(name, QByteArray::fromStdString(body), bearer);
    // A body that isn't JSON throws here, so the test fails before any Answer is made.
    const auto json = nlohmann::json::parse(response.body.toStdString());
    EXPECT_EQ(response.contentType, "application/json");
    if (response.status == 200) {
      EXPECT_TRUE(json.contains("result")) << json.dump();
      return {200, ""};
    }
    // at() throws when "error" or "status" is missing, so an error reply of another shape can't
    // pass as a refusal.
    return {response.status, json.at("error").at("status").get<std::string>()};
  }
  Answer removeStaff(const std::string& uid, const SignedInSession& caller) {
    return call("removeStaffMember", nlohmann::json{{"data", {{"uid", uid}}}}.dump(), token(caller));
  }

  // Unlike the half-made restaurant in the cleanup test, this one has member records, for the
  // owner as well as the staff member.
  void seedFinishedRestaurant() {
    put("businesses/" + restaurant, ValueMap{{"name", "Golden"}});
    put("businesses/" + restaurant + "/members/" + restaurant, ValueMap{{"status", "active"}});
    put("businesses/" + restaurant + "/members/" + staff.account.uid, ValueMap{{"status", "active"}});
    // A document nested below the member record, there to show that removal reaches deeper than
    // the record itself.
    put("businesses/" + restaurant + "/members/" + staff.account.uid + "/prefs/favourites", ValueMap{{"ids", ValueArray{}}});
    put("users/" + restaurant, ValueMap{{"businessId", restaurant}});
    put("users/" + staff.account.uid, ValueMap{{"businessId", restaurant}});
  }
};

TEST_F(BackendFunctionsTest, OwnerRemovesAStaffMemberWithRecordUserDocumentAndLogin) {
  seedFinishedRestaurant();
  const auto answer = removeStaff(staff.account.uid, owner);
  EXPECT_EQ(answer.status, 200) << answer.callableStatus;
  const std::string member = "businesses/" + restaurant + "/members/" + staff.account.uid;
  EXPECT_FALSE(exists(member));
  // In Firestore a subcollection outlives its deleted parent document, so the nested document
  // needs its own check.
  EXPECT_FALSE(exists(member + "/prefs/favourites"));
  EXPECT_FALSE(exists("users/" + staff.account.uid));
  EXPECT_EQ(accounts->account(staff.account.uid), std::nullopt);
  // The owner's record sits in the same collection and must survive: removal goes by uid, not by
  // collection.
  EXPECT_TRUE(exists("businesses/" + restaurant + "/members/" + restaurant));
}

TEST_F(BackendFunctionsTest, RemovingStaffIsRefusedToAnyoneButTheOwnerAndNeverTouchesTheOwner) {
  seedFinishedRestaurant();
  const auto stranger = accounts->createAccount("stranger@example.com", "secret1");
  // The cases share one seeded restaurant, which works because a refusal must leave the data as it
  // was. The stranger serves twice: as a caller (403) and as a uid the owner can't find on the
  // staff (404).
  const struct {
    const char* name;
    std::string body;
    std::string bearer;
    int status;
    // Needed beside the number, since 400 stands for both FAILED_PRECONDITION and
    // INVALID_ARGUMENT.
    const char* callableStatus;
  } cases[] = {
      {"staff member", nlohmann::json{{"data", {{"uid", restaurant}}}}.dump(), token(staff), 403, "PERMISSION_DENIED"},
      {"stranger", nlohmann::json{{"data", {{"uid", staff.account.uid}}}}.dump(), token(stranger), 403,
       "PERMISSION_DENIED"},
      {"owner's own uid", nlohmann::json{{"data", {{"uid", restaurant}}}}.dump(), token(owner), 400,
       "FAILED_PRECONDITION"},
      {"not on the staff", nlohmann::json{{"data", {{"uid", stranger.account.uid}}}}.dump(), token(owner), 404,
       "NOT_FOUND"},
      {"path in the uid", nlohmann::json{{"data", {{"uid", "x/../" + staff.account.uid}}}}.dump(), token(owner), 400,
       "INVALID_ARGUMENT"},
      {"uid not text", R"({"data":{"uid":5}})", token(owner), 400, "INVALID_ARGUMENT"},
      {"no data", R"({})", token(owner), 400, "INVALID_ARGUMENT"},
      {"not json", "{", token(owner), 400, "INVALID_ARGUMENT"},
      {"no token", nlohmann::json{{"data", {{"uid", staff.account.uid}}}}.dump(), "", 401, "UNAUTHENTICATED"},
      {"forged token", nlohmann::json{{"data", {{"uid", staff.account.uid}}}}.dump(), token(owner) + "x", 401,
       "UNAUTHENTICATED"},
  };
  for (const auto& c : cases) {
    const auto answer = call("removeStaffMember", c.body, c.bearer);
    EXPECT_EQ(answer.status, c.status) << c.name;
    EXPECT_EQ(answer.callableStatus, c.callableStatus) << c.name;
  }
  // Checked once after the loop, so a removal by whichever case shows up here.
  EXPECT_TRUE(exists("businesses/" + restaurant + "/members/" + staff.account.uid));
  EXPECT_TRUE(accounts->account(restaurant));
  // An unknown function name gets the same 404 as an unknown staff member, even from a caller with
  // a valid token.
  EXPECT_EQ(call("deleteEverything", R"({"data":{}})", token(owner)).status, 404);
}

// A person who has since moved to another restaurant loses only this restaurant's record.
TEST_F(BackendFunctionsTest, RemovingStaffKeepsAPersonOfAnotherRestaurant) {
  seedFinishedRestaurant();
  // Overwrites the seeded user document, so its businessId no longer matches the restaurant doing
  // the removal.
  put("users/" + staff.account.uid, ValueMap{{"businessId", "elsewhere"}});
  EXPECT_EQ(removeStaff(staff.account.uid, owner).status, 200);
  EXPECT_FALSE(exists("businesses/" + restaurant + "/members/" + staff.account.uid));
  EXPECT_TRUE(exists("users/" + staff.account.uid));
  EXPECT_TRUE(accounts->account(staff.account.uid));
}

TEST_F(BackendFunctionsTest, CleanupRemovesOnlyAnUnfinishedRegistration) {
  put("businesses/" + restaurant, ValueMap{{"name", "Golden"}});
  put("businesses/" + restaurant + "/settings/setup", ValueMap{{"currency", "GBP"}});
  // The two codes differ in businessId, which shows that cleanup picks codes by that field and
  // leaves another restaurant's alone.
  put("joinCodes/QRV-G-1234", ValueMap{{"businessId", restaurant}});
  put("joinCodes/QRV-O-9999", ValueMap{{"businessId", "other"}});
  put("users/" + restaurant, ValueMap{{"businessId", restaurant}});

  // Staff never lose their login through it.
  put("users/" + staff.account.uid, ValueMap{{"businessId", restaurant}});
  // Tried before the owner's call, while there is still an unfinished restaurant to clean up.
  EXPECT_EQ(call("cleanupFailedRegistration", R"({"data":{}})", token(staff)).status, 403);
  EXPECT_TRUE(accounts->account(staff.account.uid));

  EXPECT_EQ(call("cleanupFailedRegistration", R"({"data":{}})", token(owner)).status, 200);
  EXPECT_FALSE(exists("businesses/" + restaurant));
  EXPECT_FALSE(exists("businesses/" + restaurant + "/settings/setup"));
  EXPECT_FALSE(exists("joinCodes/QRV-G-1234"));
  EXPECT_TRUE(exists("joinCodes/QRV-O-9999"));
  EXPECT_FALSE(exists("users/" + restaurant));
  EXPECT_EQ(accounts->account(restaurant), std::nullopt);
}

// The caller is the rightful owner, so the refusal comes from the state of the restaurant: 400
// with FAILED_PRECONDITION, not the 403 that staff get.
TEST_F(BackendFunctionsTest, CleanupRefusesAFinishedSetUp) {
  seedFinishedRestaurant();
  const auto answer = call("cleanupFailedRegistration", R"({"data":{}})", token(owner));
  EXPECT_EQ(answer.status, 400);
  EXPECT_EQ(answer.callableStatus, "FAILED_PRECONDITION");
  EXPECT_TRUE(exists("businesses/" + restaurant));
  EXPECT_TRUE(accounts->account(restaurant));
}

TEST_F(BackendFunctionsTest, TheDevicesEndpointCrossesItsNetworkLink) {
  seedFinishedRestaurant();
  auto link = std::make_shared<NetworkLink>();
  // A second set of functions over the fixture's stores, so the endpoint sees the restaurant
  // seeded above.
  InProcessFunctionEndpoint endpoint(std::make_shared<BackendFunctions>(documents, accounts), link);
  const QByteArray body = R"({"data":{}})";
  // The 400 is the finished restaurant's refusal. It proves the request reached the functions, and
  // it leaves the data unchanged for the next try.
  EXPECT_EQ(finish(endpoint.post("cleanupFailedRegistration", body, token(owner), std::chrono::seconds(60))).status, 400);
  // With the link down there is no HTTP status to read: the same request throws instead of
  // answering.
  link->setOnline(false);
  EXPECT_THROW(finish(endpoint.post("cleanupFailedRegistration", body, token(owner), std::chrono::seconds(60))),
               NetworkException);
}

}  // namespace
}  // namespace quorvel::cloud

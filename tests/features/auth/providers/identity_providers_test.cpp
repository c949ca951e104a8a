// The identity providers on the in-memory cloud: member record, standing, the live reader,
// the acting person's name, the terms check and the roles.
#include "core/data/business/signed_in_user.h"
#include "core/data/firebase/accounts_fixture.h"
#include "core/data/firebase/cloud_app_provider.h"
#include "core/data/firebase/cloud_backend.h"
#include "core/data/firebase/connection_status_provider.h"
#include "core/data/firestore/recording_crash_sink.h"
#include "core/errors/error_types.h"
#include "core/providers/known.h"
#include "core/providers/providers.h"
#include "features/auth/providers/account_providers.h"
#include "features/auth/providers/identity_providers.h"
#include "features/auth/providers/member_providers.h"
#include "features/auth/services/permission_checks.h"
#include "features/auth/services/terms_acceptance.h"
#include "support/run_task.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>

namespace quorvel {
namespace {

using cloud::ResourcePath;
using cloud::Value;
using cloud::ValueMap;
using testing::runTask;

// A written record travels through the store, the identity providers and then the standing, and
// each stage may queue further events, hence many passes instead of one.
void settle() {
  for (int i = 0; i < 50; ++i) QCoreApplication::processEvents();
}

// All five switches are written out each time, with the menu switch as the only one that varies,
// so a check on menuWrite turns on this argument alone.
ValueMap switchesWithMenu(bool menu) {
  return ValueMap{{"menuWrite", menu},
                  {"tablesWrite", false},
                  {"printersWrite", false},
                  {"closingTasksWrite", false},
                  {"settingsWrite", false}};
}

// The status is stored exactly as given, with no check here, which lets a test write a spelling
// the app cannot read.
ValueMap memberRecord(const std::string& status, const std::string& name = "Sam", bool menu = false) {
  return ValueMap{{"status", status},   {"email", "sam@example.com"}, {"roleId", "staff"},
                  {"role", "Staff"},    {"permissions", switchesWithMenu(menu)},
                  {"maxDiscountPercent", 5}, {"displayName", name}};
}

// The friendly refusal of a check, or "" when it passes.
template <class Check>
std::string refusalOf(Check&& check) {
  // Only a friendly refusal is turned into text. Another kind of exception escapes and fails the
  // test, so a broken record cannot pass for a polite refusal.
  try {
    check();
    return "";
  } catch (const FriendlyMessageException& e) {
    return e.what();
  }
}

// Counts the builds of a service made once per container with a live member reader.
int holderBuilds = 0;
// The builder takes the reader without watching the member itself. If the live reader made its
// holder depend on the member, each record change would raise the counter.
const Provider<MemberReader> readerHolderProvider{"readerHolderProvider", [](Ref& ref) {
  ++holderBuilds;
  return liveMemberReader(ref);
}};

class IdentityProvidersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    container_ = std::make_unique<ProviderContainer>(
        std::vector<ProviderOverride>{cloudAppProvider.overrideWithValue(app_)});
    // Listening keeps the connection status running for the whole test, for the providers that
    // depend on it.
    watch(connectionStatusProvider);
  }
  void TearDown() override {
    // Subscriptions belong to the container, so they are dropped before it is destroyed.
    subscriptions_.clear();
    container_.reset();
  }
  template <class P>
  void watch(const P& provider) {
    // The callback is empty on purpose: the subscription only keeps the provider active, so that
    // later reads see its current value.
    subscriptions_.push_back(container_->listen(provider, [](const auto&) {}));
  }
  void put(const std::string& path, ValueMap data) {
    // Written through the backend's own store and not through the device's app, so the change
    // reaches the device as one made elsewhere.
    backend_->documents()->adminCommit(
        {cloud::WriteOperation{cloud::WriteOperation::Kind::set, ResourcePath::parse(path), std::move(data)}});
  }
  std::string signUp(const std::string& email) {
    // Creating the account also signs this device in as the new person. A second call in the same
    // test therefore switches the current user.
    return runTask(app_->auth()->createUserWithEmailAndPassword(email, "secret1")).uid;
  }
  std::optional<MemberStanding> standing() { return container_->read(currentStandingProvider); }
  std::string standingName() {
    const auto now = standing();
    // No standing is a result of its own, shown as "none", and differs from every named standing.
    return now ? memberStandingName(*now) : "none";
  }

  // The device below connects to this backend in its own initialiser, so the backend has to be
  // declared first.
  std::shared_ptr<cloud::CloudBackend> backend_ = cloud::CloudBackend::inMemory(cloud::testing::cheapAccounts());
  std::shared_ptr<cloud::CloudApp> app_ = backend_->connectDevice();
  std::unique_ptr<ProviderContainer> container_;
  std::vector<ProviderSubscription> subscriptions_;
};

TEST_F(IdentityProvidersTest, AnOwnersStandingFollowsTheRecordAndTheConfirmedAddress) {
  const std::string uid = signUp("olivia@example.com");
  // The business id equals the person's own uid, which is what makes this person the owner. There
  // is no member record yet, so set-up counts as unfinished.
  put("users/" + uid, ValueMap{{"email", "olivia@example.com"}, {"businessId", uid}});
  watch(currentStandingProvider);
  settle();
  EXPECT_EQ(standingName(), "setUpUnfinished");

  put("businesses/" + uid + "/members/" + uid, memberRecord("inactive", "Olivia"));
  settle();
  EXPECT_EQ(standingName(), "unverified");
  const MemberValue member = container_->read(currentMemberProvider);
  ASSERT_TRUE(member.hasValue() && member.value());
  EXPECT_TRUE(member.value()->isOwner);

  // Only the confirmed flag changes here; the record still says "inactive". The move from
  // "unverified" to "working" must therefore come from the flag.
  container_->read(signedInEmailConfirmedProvider.notifier())->markConfirmed();
  settle();
  EXPECT_EQ(standingName(), "working");  // an inactive owner works once confirmed
}

TEST_F(IdentityProvidersTest, AStaffMembersStandingAndTheReaderThatNeverRebuildsItsHolder) {
  // The counter is a global that outlives a single test, so it starts again from zero before the
  // holder is built.
  holderBuilds = 0;
  const std::string uid = signUp("sam@example.com");
  put("users/" + uid, ValueMap{{"email", "sam@example.com"}, {"businessId", "biz_1"}});
  put("businesses/biz_1/members/" + uid, memberRecord("unverified"));
  watch(currentStandingProvider);
  watch(readerHolderProvider);
  settle();
  EXPECT_EQ(standingName(), "unverified");
  // The reader is fetched once and called again after each change. It must look the member up at
  // each call, since the same object first refuses and later allows.
  const MemberReader reader = container_->read(readerHolderProvider);
  EXPECT_EQ(refusalOf([&] { requireSwitch(reader(), "menuWrite"); }),
            "Can't change the menu: your account is not active in this restaurant. Ask the owner.");

  container_->read(signedInEmailConfirmedProvider.notifier())->markConfirmed();
  settle();
  // The stored status is still "unverified", yet the confirmed address moves a staff member on to
  // waiting for the owner, where the owner in the previous test went straight to work.
  EXPECT_EQ(standingName(), "awaitingApproval");

  put("businesses/biz_1/members/" + uid, memberRecord("active", "Sam", true));
  settle();
  EXPECT_EQ(standingName(), "working");
  EXPECT_EQ(refusalOf([&] { requireSwitch(reader(), "menuWrite"); }), "");
  EXPECT_EQ(holderBuilds, 1);
}

TEST_F(IdentityProvidersTest, AnUnreadableRecordLeavesNoStandingAndFailsEveryCheck) {
  // The sink is in place before the record is written, so it catches the report made while the
  // record is being read.
  testing::ScopedRecordingSink reports;
  const std::string uid = signUp("sam@example.com");
  put("users/" + uid, ValueMap{{"email", "sam@example.com"}, {"businessId", "biz_1"}});
  // The capital A is the whole defect: "active" is readable elsewhere in these tests, "Active" is
  // not.
  put("businesses/biz_1/members/" + uid, memberRecord("Active"));
  watch(currentStandingProvider);
  watch(readerHolderProvider);
  settle();
  EXPECT_EQ(standingName(), "none");
  // The read error comes out of the reader as it is, so the check fails with the missing-field
  // error and not with the friendly "not active" text.
  EXPECT_THROW(requireSwitch(container_->read(readerHolderProvider)(), "menuWrite"), MissingFieldException);
  EXPECT_NE(std::find(reports.contexts().begin(), reports.contexts().end(),
                      QString::fromStdString("member: unreadable document " + uid)),
            reports.contexts().end());
}

TEST_F(IdentityProvidersTest, TheActingPersonsName) {
  // Fetched before anyone signs in and kept for the whole test: null, then the address, then the
  // record's name all come from this one reader.
  const TextReader name = container_->read(currentActorNameProvider);
  EXPECT_EQ(name(), std::nullopt);
  const std::string uid = signUp("sam@example.com");
  EXPECT_EQ(name(), "sam@example.com");  // no member record yet, no login name
  EXPECT_EQ(container_->read(currentUidProvider)(), uid);

  put("users/" + uid, ValueMap{{"email", "sam@example.com"}, {"businessId", "biz_1"}});
  // The spaces around the name show that it is trimmed before use.
  put("businesses/biz_1/members/" + uid, memberRecord("active", "  Sam Lee  "));
  // The member has to be kept active and settled first, because until its record is loaded the
  // name falls back to the address.
  watch(currentMemberProvider);
  settle();
  EXPECT_EQ(name(), "Sam Lee");
}

TEST_F(IdentityProvidersTest, TheConfirmedFlagIsReadAgainWhenTheUidChanges) {
  const std::string verified = backend_->accounts()->createAccount("v@example.com", "secret1").account.uid;
  backend_->accounts()->sendEmailVerification(verified);
  // The code is taken from the newest message in the outbox, so this has to follow directly after
  // the verification mail was sent.
  backend_->accounts()->applyEmailVerification(backend_->accounts()->outbox().back().actionCode);
  backend_->accounts()->createAccount("u@example.com", "secret1");
  watch(signedInEmailConfirmedProvider);
  runTask(app_->auth()->signInWithEmailAndPassword("v@example.com", "secret1"));
  settle();
  EXPECT_TRUE(container_->read(signedInEmailConfirmedProvider));
  // The second person signs in without a sign-out between, so the flag has to fall from true to
  // false on the change of uid alone.
  runTask(app_->auth()->signInWithEmailAndPassword("u@example.com", "secret1"));
  settle();
  EXPECT_FALSE(container_->read(signedInEmailConfirmedProvider));
}

TEST_F(IdentityProvidersTest, OwnersAcceptNewTermsStaffOnlyThePrivacyNotice) {
  const std::string uid = signUp("olivia@example.com");
  // The privacy version is already current and only the terms version is behind, so the terms
  // alone make the owner accept again.
  put("users/" + uid, ValueMap{{"email", "olivia@example.com"},
                               {"businessId", uid},
                               {"acceptedTermsVersion", "2025-01-01"},
                               {"acceptedPrivacyVersion", "2026-10-12"}});
  watch(termsReacceptanceRequiredProvider);
  settle();
  EXPECT_TRUE(container_->read(termsReacceptanceRequiredProvider));
  runTask(container_->read(termsAcceptanceProvider)->acceptCurrent(true));
  settle();
  EXPECT_FALSE(container_->read(termsReacceptanceRequiredProvider));

  // Signing up switches the device to the staff member, whose business id is the owner's uid and
  // who has accepted nothing yet.
  const std::string staff = signUp("sam@example.com");
  put("users/" + staff, ValueMap{{"email", "sam@example.com"}, {"businessId", uid}});
  settle();
  EXPECT_TRUE(container_->read(termsReacceptanceRequiredProvider));
  runTask(container_->read(termsAcceptanceProvider)->acceptCurrent(false));
  settle();
  EXPECT_FALSE(container_->read(termsReacceptanceRequiredProvider));
  // The raw document is read to see what was written: passing false stores the privacy version and
  // a timestamp but leaves the terms version out.
  const ValueMap stored = *backend_->documents()->adminRead(ResourcePath::parse("users/" + staff)).data;
  EXPECT_EQ(stored.at("acceptedPrivacyVersion"), Value("2026-10-12"));
  EXPECT_TRUE(stored.at("acceptedAt").isTimestamp());
  EXPECT_FALSE(stored.contains("acceptedTermsVersion"));
}

TEST_F(IdentityProvidersTest, RolesAreTheBuiltInTwoThenTheStoredOnes) {
  const std::string uid = signUp("olivia@example.com");
  put("users/" + uid, ValueMap{{"email", "olivia@example.com"}, {"businessId", uid}});
  put("businesses/" + uid + "/members/" + uid, memberRecord("active", "Olivia"));
  watch(allRolesProvider);
  settle();
  auto names = [&] {
    std::vector<std::string> all;
    for (const RoleModel& role : requireKnown(container_->read(allRolesProvider))) all.push_back(role.name);
    return all;
  };
  EXPECT_EQ(names(), (std::vector<std::string>{"Manager", "Staff"}));

  testing::ScopedRecordingSink reports;
  const ValueMap role{{"name", "Bar"}, {"permissions", switchesWithMenu(true)}, {"maxDiscountPercent", 10}};
  put("businesses/" + uid + "/roles/a_bar", role);
  // A stored role under a built-in id adjusts that role instead of adding one. Its limit becomes
  // 30, while the list still says "Manager" in first place although this document is named "Bar".
  put("businesses/" + uid + "/roles/manager", role.with("maxDiscountPercent", 30));
  // A limit of 100.5 makes the document malformed. It is skipped and reported by its id, and the
  // roles beside it still load.
  put("businesses/" + uid + "/roles/b_broken", role.with("maxDiscountPercent", 100.5));
  settle();
  EXPECT_EQ(names(), (std::vector<std::string>{"Manager", "Staff", "Bar"}));
  EXPECT_EQ(requireKnown(container_->read(allRolesProvider))[0].maxDiscountPercent, 30.0);
  EXPECT_NE(std::find(reports.contexts().begin(), reports.contexts().end(),
                      QStringLiteral("roles: skipped malformed document b_broken")),
            reports.contexts().end());
}

}  // namespace
}  // namespace quorvel

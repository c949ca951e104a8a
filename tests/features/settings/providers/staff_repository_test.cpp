// The Staff tab's cloud changes on the in-memory cloud: the owner's saves land in one commit
// each, refusals write nothing, the stored record decides, and the backend refuses every staff
// write from a member who is not the owner.
#include "features/settings/data/staff_repository.h"

#include "core/data/business/business_scope.h"
#include "core/data/firebase/accounts_fixture.h"
#include "core/data/firebase/cloud_app_provider.h"
#include "core/data/firebase/cloud_backend.h"
#include "core/data/firebase/cloud_functions.h"
#include "core/data/firestore/network_link.h"
#include "core/data/firestore/online_writer.h"
#include "core/data/firestore/recording_crash_sink.h"
#include "core/errors/error_types.h"
#include "core/platform/clock.h"
#include "core/providers/providers.h"
#include "features/settings/providers/staff_providers.h"
#include "support/member_fixtures.h"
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

void settleStaff() {
  for (int i = 0; i < 50; ++i) QCoreApplication::processEvents();
}

// Reduces a task to text: empty if it finished, otherwise the exception's message. A result value
// is dropped, and an exception with an empty message would look like success.
template <class T>
std::string staffFailure(QCoro::Task<T> task) {
  try {
    runTask(std::move(task));
    return "";
  } catch (const std::exception& error) {
    return error.what();
  }
}

// Drops the invite so that createInvite fits a table of tasks without a result. The task is taken
// by value and so stays alive in the coroutine while it is awaited; its exceptions still reach the
// caller.
QCoro::Task<void> withoutInvite(QCoro::Task<InviteModel> creating) { co_await std::move(creating); }

ValueMap allSwitches(bool on) {
  ValueMap map;
  for (const char* key : {"menuWrite", "tablesWrite", "printersWrite", "closingTasksWrite", "settingsWrite"})
    map.set(key, on);
  return map;
}

// The id is always "lead", so roles made here with different names address the same document. Only
// menuWrite is set; the other switches are absent rather than false.
RoleModel customRole(std::string name = "Shift lead", double limit = 12.5) {
  ValueMap permissions;
  permissions.set("menuWrite", true);
  return RoleModel{"lead", std::move(name), permissions, limit};
}

class StaffRepositoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ownerUid_ = runTask(ownerApp_->auth()->createUserWithEmailAndPassword("owner@example.com", "correct horse")).uid;
    staffUid_ = runTask(staffApp_->auth()->createUserWithEmailAndPassword("staff@example.com", "correct horse")).uid;
    // The paths need the uids, so the accounts are created before any document is written.
    put("users/" + ownerUid_, ValueMap{{"email", "owner@example.com"}, {"businessId", ownerUid_}});
    put("businesses/" + ownerUid_, ValueMap{{"name", "Spice House"}});
    put(memberPath(ownerUid_), memberData(ownerUid_, "owner", "active"));
    // A manager with every switch on: still not the owner.
    ValueMap manager = memberData(staffUid_, "manager", "active");
    manager.set("permissions", allSwitches(true));
    put(memberPath(staffUid_), manager);
    // Registered after the seeding, so the set-up's own writes are not recorded. Each commit adds
    // one entry with the paths it changed. Later put() calls are recorded as well, which is why
    // tests clear commits_ just before the step they measure.
    watch_ = backend_->documents()->watch({.committed = [this](const std::set<ResourcePath>& changed) {
      commits_.push_back(changed);
    }});
  }
  // The callback captures this fixture, so it has to be removed before the fixture's fields are
  // destroyed.
  void TearDown() override { backend_->documents()->unwatch(watch_); }

  std::string memberPath(const std::string& uid) { return "businesses/" + ownerUid_ + "/members/" + uid; }
  // Role id and role name start out as the same text, so a test can tell a changed name from an
  // unchanged id. There is no updatedAt, and finding one later means that an operation stamped it.
  ValueMap memberData(const std::string& uid, const std::string& roleId, const std::string& status) {
    return ValueMap{{"uid", uid},           {"email", uid + "@example.com"}, {"displayName", "Person " + uid},
                    {"roleId", roleId},     {"role", roleId},               {"status", status},
                    {"permissions", allSwitches(false)}, {"maxDiscountPercent", 5.0}};
  }
  void put(const std::string& path, ValueMap data) {
    backend_->documents()->adminCommit(
        {cloud::WriteOperation{cloud::WriteOperation::Kind::set, ResourcePath::parse(path), std::move(data)}});
  }
  std::optional<ValueMap> stored(const std::string& path) {
    return backend_->documents()->adminRead(ResourcePath::parse(path)).data;
  }
  // Takes a snapshot of the stored record, which must exist. Ownership follows from the uid and
  // not from the role, so an owner stored with the role "lead" is still the owner.
  MemberModel member(const std::string& uid) {
    ValueMap data = *stored(memberPath(uid));
    return MemberModel::fromMap(data, uid == ownerUid_);
  }
  // The role name "Old" and the limit 5.0 are deliberately out of date, so that a role save
  // reaching the invite is visible. It expires 7200 seconds, or two hours, after the clock's
  // current time.
  InviteModel pendingInvite(const std::string& code, const std::string& roleId) {
    const Instant now = Clock::current().now();
    InviteModel invite{code, ownerUid_, "Sam", "sam@example.com", "Old", roleId, allSwitches(false), 5.0, "pending",
                       now.plus(std::chrono::seconds(7200)), now, ownerUid_};
    put("businesses/" + ownerUid_ + "/invites/" + code, invite.toMap());
    return invite;
  }

  // The app decides whose account the backend sees, and the acting member decides what the client
  // check sees. Passing a pair that doesn't match lets a test reach one of the two checks on its
  // own.
  std::shared_ptr<StaffRepository> repository(const std::shared_ptr<cloud::CloudApp>& app, MemberValue acting) {
    auto client = app->firestore();
    auto writer = OnlineWriter::create(
        [] {
          return connectionChanges(AsyncValue<ConnectionStatus>::data(ConnectionStatus::online),
                                   Stream<AsyncValue<ConnectionStatus>>::never());
        },
        OnlineWriter::transactionsOf(client), OnlineWriter::serverChecksOf());
    auto functions = CloudFunctions::create(app->functions(), CloudFunctions::tokensOf(app->auth()));
    return std::make_shared<StaffRepository>(ownerUid_, client, functions, [acting] { return acting; }, writer);
  }
  std::shared_ptr<StaffRepository> owner() { return repository(ownerApp_, testing::knownMember(true, "active")); }

  // Declared first, so the virtual clock is constructed before the backend and the devices and
  // destroyed after them.
  ScopedVirtualClock clock_;
  std::shared_ptr<cloud::CloudBackend> backend_ =
      cloud::CloudBackend::inMemory(cloud::testing::cheapAccounts(std::chrono::hours(100)));
  std::shared_ptr<cloud::CloudApp> ownerApp_ = backend_->connectDevice();
  std::shared_ptr<cloud::CloudApp> staffApp_ = backend_->connectDevice();
  std::string ownerUid_;
  std::string staffUid_;
  int watch_ = 0;
  std::vector<std::set<ResourcePath>> commits_;
  testing::ScopedRecordingSink reports_;
};

TEST_F(StaffRepositoryTest, SavingARoleCarriesItOntoItsMembersAndPendingInvitesInOneCommit) {
  // Three members hold the role being saved. The member "other" is on staff and must come through
  // unchanged.
  for (const char* uid : {"m1", "m2", "m3"}) put(memberPath(uid), memberData(uid, "lead", "active"));
  ValueMap ownerOnLead = memberData(ownerUid_, "lead", "active");  // never touched, whatever it holds
  put(memberPath(ownerUid_), ownerOnLead);
  put("businesses/" + ownerUid_ + "/members/other", memberData("other", "staff", "active"));
  pendingInvite("ABCD2345", "lead");
  commits_.clear();

  // Both values need correcting on the way in: the spaces around the name are trimmed, and the
  // limit of 150 is stored as 100.
  RoleModel role = customRole("  Shift lead  ", 150);
  runTask(owner()->saveRole(role, mergeRoles({})));
  ASSERT_EQ(commits_.size(), 1u) << "one commit per save";
  // One role, three members and one invite make five paths. The owner also holds this role, so a
  // sixth path would mean that the owner's record had been written.
  EXPECT_EQ(commits_[0].size(), 5u) << "the role, three members and the invite";

  const ValueMap savedRole = *stored("businesses/" + ownerUid_ + "/roles/lead");
  EXPECT_EQ(savedRole.at("name"), Value("Shift lead"));
  EXPECT_EQ(savedRole.at("maxDiscountPercent"), Value(100.0));
  for (const char* uid : {"m1", "m2", "m3"}) {
    const ValueMap m = *stored(memberPath(uid));
    EXPECT_EQ(m.at("role"), Value("Shift lead")) << uid;
    EXPECT_EQ(m.at("maxDiscountPercent"), Value(100.0)) << uid;
    // The members get the role's full switch map, not the partial one it was built with, so
    // switches the role leaves out are written too.
    EXPECT_EQ(m.at("permissions"), Value(role.fullPermissions())) << uid;
    // Carrying a role over does not stamp the member, unlike approving one, which sets updatedAt.
    EXPECT_FALSE(m.contains("updatedAt")) << uid;
  }
  EXPECT_EQ(*stored(memberPath(ownerUid_)), ownerOnLead) << "the owner is skipped";
  EXPECT_EQ(stored(memberPath("other"))->at("role"), Value("staff"));
  const ValueMap invite = *stored("businesses/" + ownerUid_ + "/invites/ABCD2345");
  EXPECT_EQ(invite.at("roleName"), Value("Shift lead"));
  EXPECT_EQ(invite.at("maxDiscountPercent"), Value(100.0));
  // Only the copied name and values follow the role; the id that links the invite to it stays as
  // it was.
  EXPECT_EQ(invite.at("roleId"), Value("lead"));

  commits_.clear();
  // The only stored custom role is "Shift lead", so "staff" can clash only with a built-in name.
  // Any message will do here; what counts is that the save fails and nothing is committed.
  EXPECT_EQ(staffFailure(owner()->saveRole(customRole("staff"), mergeRoles({}))).empty(), false)
      << "a taken name is refused";
  EXPECT_TRUE(commits_.empty());
}

TEST_F(StaffRepositoryTest, DeletingARoleIsRefusedWhileAnyoneOrAnyInviteHoldsIt) {
  const RoleModel lead = customRole();
  put("businesses/" + ownerUid_ + "/roles/lead", lead.toMap());
  put(memberPath(ownerUid_), memberData(ownerUid_, "lead", "active"));  // the owner does not count
  commits_.clear();
  const std::string one = "1 person is on \"Shift lead\". Move them to another role first.";
  const std::string two = "2 people are on \"Shift lead\". Move them to another role first.";
  const std::string waiting = "An invite is still waiting for \"Shift lead\". Let it expire or cancel it first.";

  EXPECT_EQ(staffFailure(owner()->deleteRole(builtinRoles()[1])), "The built-in roles can't be deleted.");
  // Being turned off does not release a role: an inactive member still counts, and so does the
  // unverified one added next, which moves the message from one person to two people.
  put(memberPath("m1"), memberData("m1", "lead", "inactive"));
  EXPECT_EQ(staffFailure(owner()->deleteRole(lead)), one);
  put(memberPath("m2"), memberData("m2", "lead", "unverified"));
  EXPECT_EQ(staffFailure(owner()->deleteRole(lead)), two);
  // Both members leave the role, so the invite is the only thing still holding it.
  for (const char* uid : {"m1", "m2"}) put(memberPath(uid), memberData(uid, "staff", "active"));
  pendingInvite("ABCD2345", "lead");
  // The invite lasts two hours, so a jump of three leaves it an hour past its expiry while its
  // stored status still says pending.
  clock_->jumpWallClock(std::chrono::hours(3));
  EXPECT_EQ(staffFailure(owner()->deleteRole(lead)), waiting) << "an expired invite still pending counts";
  EXPECT_TRUE(stored("businesses/" + ownerUid_ + "/roles/lead")) << "every refusal left the role";

  // Removes the invite directly in the store, so this test does not depend on cancelInvite.
  backend_->documents()->adminCommit({cloud::WriteOperation{cloud::WriteOperation::Kind::remove,
                                                            ResourcePath::parse("businesses/" + ownerUid_ + "/invites/ABCD2345"),
                                                            {}}});
  // The owner's record is still on this role, so the delete going through shows that the owner is
  // not counted.
  runTask(owner()->deleteRole(lead));
  EXPECT_FALSE(stored("businesses/" + ownerUid_ + "/roles/lead"));
}

TEST_F(StaffRepositoryTest, MemberChangesJudgeTheStoredRecordAndRefuseWithTheirTexts) {
  put(memberPath("waiting"), memberData("waiting", "staff", "unverified"));
  put(memberPath("working"), memberData("working", "staff", "active"));
  // These are copies taken now and they don't follow later writes. The stale cases below depend on
  // that.
  const MemberModel ownerRecord = member(ownerUid_);
  const MemberModel waiting = member("waiting");
  const MemberModel working = member("working");
  auto repo = owner();
  commits_.clear();

  // Each row holds a function rather than a task, so an operation starts only when its row is
  // reached. The name of 61 characters is one over the limit of 60.
  const struct {
    const char* what;
    std::function<QCoro::Task<void>()> run;
    const char* refusal;
  } refusals[] = {
      {"approve an active member", [&] { return repo->approve(working); }, StaffRepository::kOnlyWaitingApproved},
      {"approve the owner", [&] { return repo->approve(ownerRecord); }, StaffRepository::kOnlyWaitingApproved},
      {"turn off someone waiting", [&] { return repo->setActive(false, waiting); }, StaffRepository::kApproveFirst},
      {"turn on the owner", [&] { return repo->setActive(true, ownerRecord); }, StaffRepository::kOwnerNotOff},
      {"turn off the owner", [&] { return repo->setActive(false, ownerRecord); }, StaffRepository::kOwnerNotOff},
      {"give the owner a role", [&] { return repo->assignRole(ownerRecord, customRole()); }, StaffRepository::kOwnerHasNoRole},
      {"rename the owner", [&] { return repo->rename(ownerRecord, "Olive"); }, StaffRepository::kOwnNameInSettings},
      {"rename with a blank", [&] { return repo->rename(working, "   "); }, "Enter a name"},
      {"own name too long", [&] { return repo->setOwnName(std::string(61, 'o')); }, "Use 60 characters or fewer"},
      {"remove the owner", [&] { return repo->remove(ownerRecord); }, StaffRepository::kOwnerNotRemoved},
  };
  for (const auto& row : refusals) EXPECT_EQ(staffFailure(row.run()), row.refusal) << row.what;
  EXPECT_TRUE(commits_.empty()) << "refusals write nothing";

  // A status changed by another till since the list was drawn: the stored one decides.
  MemberModel staleWaiting = working;
  // The stored record says active while the held copy says unverified. An approve that trusted the
  // copy would go through.
  staleWaiting.status = "unverified";
  EXPECT_EQ(staffFailure(repo->approve(staleWaiting)), StaffRepository::kOnlyWaitingApproved);
  // The reverse case: the copy says active, but the stored member is still waiting and has to be
  // approved first.
  MemberModel staleWorking = waiting;
  staleWorking.status = "active";
  EXPECT_EQ(staffFailure(repo->setActive(false, staleWorking)), StaffRepository::kApproveFirst);
  EXPECT_TRUE(commits_.empty());

  runTask(repo->approve(waiting));
  EXPECT_EQ(stored(memberPath("waiting"))->at("status"), Value("active"));
  EXPECT_TRUE(stored(memberPath("waiting"))->at("updatedAt").isTimestamp());
  runTask(repo->setActive(false, working));
  EXPECT_EQ(stored(memberPath("working"))->at("status"), Value("inactive"));
  // The held copy has said active all along, even after the turn-off above, so a call that
  // compared against it could wrongly find nothing to do.
  runTask(repo->setActive(true, working));
  EXPECT_EQ(stored(memberPath("working"))->at("status"), Value("active"));
  // The member started with the role "staff" and a limit of 5.0, so both values seen afterwards
  // come from the role.
  runTask(repo->assignRole(working, customRole()));
  EXPECT_EQ(stored(memberPath("working"))->at("role"), Value("Shift lead"));
  EXPECT_EQ(stored(memberPath("working"))->at("maxDiscountPercent"), Value(12.5));
  runTask(repo->rename(working, "  Wendy  "));
  EXPECT_EQ(stored(memberPath("working"))->at("displayName"), Value("Wendy"));
  runTask(repo->setOwnName(" Olivia "));
  EXPECT_EQ(stored(memberPath(ownerUid_))->at("displayName"), Value("Olivia"));

  // Only the owner renames, whatever the switches of the one asking.
  auto asManager = repository(ownerApp_, testing::knownMember(false, "active"));
  // This repository runs on the owner's device, whose renames the backend accepted just above, so
  // the refusal has to come from the repository's own check of the acting member.
  EXPECT_EQ(staffFailure(asManager->rename(working, "Wes")), "Only the owner can change someone's name.");
  EXPECT_EQ(staffFailure(asManager->setOwnName("Wes")), "Only the owner can change the owner's name.");
}

TEST_F(StaffRepositoryTest, InvitesAreCreatedAndCancelledOnlyWhileStoredAsPending) {
  auto repo = owner();
  commits_.clear();
  // The address and name are given with stray spaces and capitals, and the returned invite must
  // equal the stored one field for field, so both have to carry the same form of them.
  const InviteModel made = runTask(repo->createInvite(ownerUid_, " Sam@Example.com ", " Sam ", customRole()));
  ASSERT_EQ(commits_.size(), 1u);
  EXPECT_EQ(made.inviteCode.size(), 8u);
  EXPECT_EQ(made.status, "pending");
  EXPECT_EQ(made.expiresAt, made.createdAt.plus(std::chrono::seconds(7200)));
  EXPECT_EQ(InviteModel::fromMap(*stored("businesses/" + ownerUid_ + "/invites/" + made.inviteCode), made.inviteCode),
            made);

  // Here the held copy says used while the store still says pending, and that alone is enough to
  // refuse.
  InviteModel heldUsed = made;
  heldUsed.status = "used";
  EXPECT_EQ(staffFailure(repo->cancelInvite(heldUsed)), StaffRepository::kInviteUsed);
  // Now the other way round: the invite is used in the store after the caller received its pending
  // copy.
  ValueMap usedMeanwhile = made.toMap();
  usedMeanwhile.set("status", "used");
  put("businesses/" + ownerUid_ + "/invites/" + made.inviteCode, usedMeanwhile);
  commits_.clear();
  EXPECT_EQ(staffFailure(repo->cancelInvite(made)), StaffRepository::kInviteUsed) << "the stored status decides";
  EXPECT_TRUE(commits_.empty());
  // Puts the pending record back, so the same call with the same held copy now succeeds; only the
  // stored status differs.
  put("businesses/" + ownerUid_ + "/invites/" + made.inviteCode, made.toMap());
  runTask(repo->cancelInvite(made));
  EXPECT_FALSE(stored("businesses/" + ownerUid_ + "/invites/" + made.inviteCode));
}

TEST_F(StaffRepositoryTest, AJoinCodeInForceIsReturnedWithoutAWrite) {
  auto repo = owner();
  const std::string made = runTask(repo->generateJoinCode());
  // The shape function must hand a generated code back unchanged, so what is stored and what a
  // check of that code yields are the same text.
  EXPECT_EQ(joinCodeShape(made), made);
  EXPECT_EQ(stored("businesses/" + ownerUid_)->at("joinCode"), Value(made));
  // The code is kept in two places, on the business and in a document named after the code that
  // points back to the business. Both have to agree.
  EXPECT_EQ(stored("joinCodes/" + made)->at("businessId"), Value(ownerUid_));
  commits_.clear();
  EXPECT_EQ(runTask(repo->generateJoinCode()), made);
  EXPECT_TRUE(commits_.empty());

  // The joinCodes document stays behind, so the next call must fail for want of the business
  // instead of reusing the old code or creating a business document.
  backend_->documents()->adminCommit({cloud::WriteOperation{cloud::WriteOperation::Kind::remove,
                                                            ResourcePath::parse("businesses/" + ownerUid_), {}}});
  EXPECT_EQ(staffFailure(repo->generateJoinCode()), "No business document exists for " + ownerUid_ + ".");
  // Works without the business document and without a task to wait for, since it only generates an
  // id.
  EXPECT_EQ(repo->newRoleId().size(), 20u);
}

TEST_F(StaffRepositoryTest, TheBackendRefusesEveryStaffWriteFromAMemberWhoIsNotTheOwner) {
  // The seeded records meet each operation's own conditions, so a refusal below comes from
  // permissions and not from, say, approving someone who is already active.
  put(memberPath("waiting"), memberData("waiting", "staff", "unverified"));
  put(memberPath("working"), memberData("working", "staff", "active"));
  const MemberModel waiting = member("waiting");
  const MemberModel working = member("working");
  const InviteModel invite = pendingInvite("ABCD2345", "staff");
  put("businesses/" + ownerUid_ + "/roles/lead", customRole().toMap());
  // The manager's till believes it may (its own check passed): the backend is what refuses.
  auto manager = repository(staffApp_, testing::knownMember(true, "active"));
  auto ownerRepo = owner();
  // The repository is a parameter, so one table serves both the manager and the owner. Row order
  // matters on the owner's pass: the role is deleted before it is given to a member, because a
  // role that someone holds can't be deleted.
  const struct {
    const char* what;
    std::function<QCoro::Task<void>(const std::shared_ptr<StaffRepository>&)> run;
  } writes[] = {
      {"save a role", [](auto repo) { return repo->saveRole(customRole("Lead two"), mergeRoles({})); }},
      {"delete a role", [](auto repo) { return repo->deleteRole(customRole()); }},
      {"give a role", [&](auto repo) { return repo->assignRole(working, customRole()); }},
      {"approve", [&](auto repo) { return repo->approve(waiting); }},
      {"turn off", [&](auto repo) { return repo->setActive(false, working); }},
      {"rename", [&](auto repo) { return repo->rename(working, "Wes"); }},
      {"rename the owner", [](auto repo) { return repo->setOwnName("Mallory"); }},
      {"cancel an invite", [&](auto repo) { return repo->cancelInvite(invite); }},
      {"create an invite",
       [&](auto repo) { return withoutInvite(repo->createInvite(staffUid_, "x@example.com", "X", customRole())); }},
  };
  commits_.clear();
  for (const auto& row : writes) {
    // Only a permission-denied code passes. A write that lands is a failure, and so is any other
    // exception, since that would mean the operation stopped before the backend judged it.
    try {
      runTask(row.run(manager));
      ADD_FAILURE() << row.what << " landed";
    } catch (const CloudException& error) {
      EXPECT_EQ(error.code(), "permission-denied") << row.what;
    } catch (const std::exception& error) {
      ADD_FAILURE() << row.what << ": " << error.what();
    }
  }
  EXPECT_TRUE(commits_.empty());
  // The same writes from the owner land.
  for (const auto& row : writes) EXPECT_EQ(staffFailure(row.run(ownerRepo)), "") << row.what;
}

TEST_F(StaffRepositoryTest, TheLiveListsFollowTheStoreAndStayUnknownWithoutARestaurant) {
  put(memberPath("m1"), memberData("m1", "staff", "active"));
  // Has a status but no uid or other fields, so it can't be read as a member and must not spoil
  // the rest of the list.
  put(memberPath("broken"), ValueMap{{"status", "active"}});
  const Instant now = Clock::current().now();
  InviteModel newer = pendingInvite("BBBB2345", "staff");
  InviteModel older = pendingInvite("CCCC2345", "staff");
  // Moved five minutes back so that age and code disagree: sorting by code would put BBBB2345
  // first, while sorting by age puts CCCC2345 first.
  older.createdAt = now.minus(std::chrono::minutes(5));
  put("businesses/" + ownerUid_ + "/invites/CCCC2345", older.toMap());
  ValueMap used = newer.toMap();
  // A third invite that is not pending, so the list must hold two entries and not three.
  used.set("status", "used");
  put("businesses/" + ownerUid_ + "/invites/DDDD2345", used);
  put("businesses/" + ownerUid_, ValueMap{{"name", "Spice House"}, {"joinCode", "QRV-SPIC-1234"}});

  // The first pass uses the real restaurant and the second an empty id. Each pass builds its own
  // container, so no value carries over from one to the next.
  for (const std::string& businessId : {ownerUid_, std::string()}) {
    ProviderContainer container({cloudAppProvider.overrideWithValue(ownerApp_),
                                 currentBusinessIdProvider.overrideWithValue(businessId)});
    // The callbacks do nothing; the subscriptions are held so that the providers have a listener
    // while events are processed. Being declared after the container, they are released before it.
    auto members = container.listen(membersProvider, [](const auto&) {});
    auto invites = container.listen(pendingInvitesProvider, [](const auto&) {});
    auto code = container.listen(staffJoinCodeProvider, [](const auto&) {});
    settleStaff();
    if (businessId.empty()) {
      // Without a restaurant the lists must stay loading. An empty list would claim that there are
      // no members, which is not known.
      EXPECT_TRUE(container.read(membersProvider).isLoading());
      EXPECT_TRUE(container.read(pendingInvitesProvider).isLoading());
      EXPECT_TRUE(container.read(staffJoinCodeProvider).isLoading());
      continue;
    }
    const auto membersValue = container.read(membersProvider);
    const auto* list = membersValue.valueOrNull();
    ASSERT_TRUE(list);
    std::vector<std::string> uids;
    for (const MemberModel& m : *list) uids.push_back(m.uid);
    // The uids are generated, so their order can't be written down in advance; both sides are
    // sorted and only the set of members is compared.
    std::sort(uids.begin(), uids.end());
    std::vector<std::string> expected{ownerUid_, "m1", staffUid_};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(uids, expected);
    EXPECT_EQ(list->size(), 3u) << "the unreadable record is left out";
    for (const MemberModel& m : *list) EXPECT_EQ(m.isOwner, m.uid == ownerUid_);
    const auto pendingValue = container.read(pendingInvitesProvider);
    const auto* pending = pendingValue.valueOrNull();
    ASSERT_TRUE(pending);
    ASSERT_EQ(pending->size(), 2u);
    EXPECT_EQ((*pending)[0].inviteCode, "CCCC2345") << "oldest first";
    const auto codeValue = container.read(staffJoinCodeProvider);
    ASSERT_TRUE(codeValue.valueOrNull());
    // There are two layers here: whether the provider has a value yet, and whether the business
    // has a code. A missing code becomes an empty text and fails the comparison instead of being
    // dereferenced.
    EXPECT_EQ(codeValue.valueOrNull()->value_or(""), "QRV-SPIC-1234");
  }
}

}  // namespace
}  // namespace quorvel

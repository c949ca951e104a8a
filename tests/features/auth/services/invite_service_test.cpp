// Invites and joining on the in-memory cloud: the record, the code search, the restaurant and
// invite look-ups with their refusals, and a joining that makes exactly one member per invite.
#include "core/data/firebase/accounts_fixture.h"
#include "core/data/firebase/cloud_backend.h"
#include "core/data/firestore/network_link.h"
#include "core/data/firestore/online_writer.h"
#include "core/data/firestore/recording_crash_sink.h"
#include "core/errors/exceptions.h"
#include "core/platform/clock.h"
#include "core/providers/process_state.h"
#include "features/auth/services/account_setup_gate.h"
#include "features/auth/services/invite_service.h"
#include "features/auth/services/new_logins.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <set>

namespace quorvel {
namespace {

using cloud::ResourcePath;
using cloud::Value;
using cloud::ValueMap;
using testing::runTask;

// Turns a refusal into its text, with an empty string for success. The type of the exception is
// lost, so the tests that need it catch it themselves.
template <class T>
std::string inviteFailure(QCoro::Task<T> task) {
  try {
    runTask(std::move(task));
    return "";
  } catch (const std::exception& error) {
    return error.what();
  }
}

// All five switches get the same value, so a map of all on or all off can be told from what a role
// really grants.
ValueMap switches(bool on) {
  ValueMap map;
  for (const char* key : {"menuWrite", "tablesWrite", "printersWrite", "closingTasksWrite", "settingsWrite"})
    map.set(key, on);
  return map;
}

// Every field is valid, and the expiry lies 7200 seconds, or two hours, after the given time. The
// tests spoil one field at a time, so a refusal can be traced to that field.
InviteModel sampleInvite(Instant now) {
  return InviteModel{.inviteCode = "ABCD2345",
                     .businessId = "biz",
                     .name = "Sam",
                     .email = "sam@example.com",
                     .roleName = "Staff",
                     .roleId = "staff",
                     .permissions = switches(false),
                     .maxDiscountPercent = 5.0,
                     .status = "pending",
                     .expiresAt = now.plus(std::chrono::seconds(7200)),
                     .createdAt = now,
                     .createdByUid = "biz"};
}

TEST(InviteModelTest, RoundTripsAndRefusesWhatIsNotAnInvite) {
  ScopedVirtualClock clock;
  const InviteModel invite = sampleInvite(Clock::current().now());
  const ValueMap stored = invite.toMap();
  std::vector<std::string> keys;
  // The code is missing from the expected keys because it is the document's id, not a field. That
  // is why fromMap takes it as a second argument.
  for (const auto& entry : stored) keys.push_back(entry.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"businessId", "name", "email", "roleName", "roleId", "permissions",
                                            "maxDiscountPercent", "status", "expiresAt", "createdAt", "createdByUid"}));
  EXPECT_TRUE(stored.at("expiresAt").isTimestamp());
  EXPECT_EQ(InviteModel::fromMap(stored, "ABCD2345"), invite);

  // Each row gives a field, a bad value for it and a piece of the message that must name the
  // trouble.
  const struct {
    const char* key;
    Value value;
    const char* text;
  } broken[] = {
      {"status", Value("cancelled"), "not an invite status: cancelled"},
      {"expiresAt", Value("tomorrow"), "expiresAt is not a timestamp"},
      {"createdAt", Value(12), "createdAt is not a timestamp"},
      {"name", Value("   "), "name"},
      {"maxDiscountPercent", Value(101.0), "maxDiscountPercent"},
  };
  for (const auto& row : broken) {
    // A fresh copy of the valid map for each row, so that an earlier row's bad value can't cause a
    // later row's refusal.
    ValueMap data = stored;
    data.set(row.key, row.value);
    try {
      InviteModel::fromMap(data, "ABCD2345");
      ADD_FAILURE() << row.key << " was read";
    } catch (const std::exception& error) {
      // Looks for the text anywhere in the message, since some rows give only the field's name.
      // The name is thus required, the rest of the wording is free.
      EXPECT_NE(std::string(error.what()).find(row.text), std::string::npos) << row.key << ": " << error.what();
    }
  }
}

TEST(InviteModelTest, PendingUntilTheExpiryByTheClock) {
  ScopedVirtualClock clock;
  const InviteModel invite = sampleInvite(Clock::current().now());
  EXPECT_TRUE(invite.isPending());
  // The invite lasts 7200 seconds, so one second is left here. The next jump lands exactly on the
  // expiry.
  clock->jumpWallClock(std::chrono::seconds(7199));
  EXPECT_TRUE(invite.isPending());
  clock->jumpWallClock(std::chrono::seconds(1));
  EXPECT_FALSE(invite.isPending()) << "the expiry instant itself is past";
  // Made anew from the present time, so it has its full two hours and only the status can make it
  // not pending.
  InviteModel used = sampleInvite(Clock::current().now());
  used.status = "used";
  EXPECT_FALSE(used.isPending());
}

TEST(InviteCodesTest, TypedCodesHaveOneShape) {
  // For each typed text, the join code and the invite code it should give. No row gives both:
  // QRV-A-9999 is a join code, abcd2345 in capitals an invite code, and most near misses are
  // neither.
  const struct {
    const char* typed;
    std::optional<std::string> join;
    std::optional<std::string> invite;
  } rows[] = {
      {" qrv-spic-1234 ", "QRV-SPIC-1234", std::nullopt},
      {"QRV-A-9999", "QRV-A-9999", std::nullopt},
      {"QRV-ABCDE-1234", std::nullopt, std::nullopt},
      {"QRV--1234", std::nullopt, std::nullopt},
      {"QRV-AB-0999", std::nullopt, std::nullopt},
      {"QRV-AB-12345", std::nullopt, std::nullopt},
      {"QRV-A1-1234", std::nullopt, std::nullopt},
      {"QRV-../1234", std::nullopt, std::nullopt},
      {" abcd2345\t", std::nullopt, "ABCD2345"},
      {"ABCD2340", std::nullopt, std::nullopt},   // 0 is not in the alphabet
      {"ABCDI345", std::nullopt, std::nullopt},   // nor I
      {"ABCD234", std::nullopt, std::nullopt},
      {"__ABCD__", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
  };
  for (const auto& row : rows) {
    // Both functions see each text, so a row also proves that one kind of code is not taken for
    // the other.
    EXPECT_EQ(joinCodeShape(row.typed), row.join) << row.typed;
    EXPECT_EQ(inviteCodeShape(row.typed), row.invite) << row.typed;
  }
  std::set<std::string> drawn;
  for (int i = 0; i < 200; ++i) {
    const std::string code = drawInviteCode();
    // A drawn code must come through the shape check unchanged. Otherwise an invite could be
    // handed out that its receiver can't type in.
    EXPECT_EQ(inviteCodeShape(code), code);
    drawn.insert(code);
  }
  // 200 draws make 19,900 pairs against about 1.1 million million codes, so a chance repeat is far
  // too rare to make this test flicker.
  EXPECT_EQ(drawn.size(), 200u) << "40 bits per code: no repeats in 200 draws";
  EXPECT_EQ(maskedInviteCode("ABCD2345"), "AB…");
}

// A save's handle that finds the first `taken` codes taken and records what is put.
class TakenCodesWrite final : public SetUpWrite {
 public:
  explicit TakenCodesWrite(int taken) : taken_(taken) {}
  QCoro::Task<StoredDocument> read(cloud::DocumentReference) override {
    // Counted before the comparison: with taken_ at 4, reads one to four find a document and the
    // fifth finds none.
    ++reads;
    const bool exists = reads <= taken_;
    co_return StoredDocument{exists, exists ? std::optional<ValueMap>(ValueMap{}) : std::nullopt};
  }
  // Keeps the document's id next to the data, so a test can check that the invite is stored under
  // its own code.
  void put(const cloud::DocumentReference& document, ValueMap data) override { puts.emplace_back(document.id(), data); }
  // merge, change and remove do nothing, and the queries below come back empty. A test built on
  // this handle sees only reads and puts.
  void merge(const cloud::DocumentReference&, ValueMap) override {}
  void change(const cloud::DocumentReference&, ValueMap) override {}
  void remove(const cloud::DocumentReference&) override {}
  QCoro::Task<QueriedDocuments> queryAll(cloud::CollectionReference) override { co_return QueriedDocuments{}; }
  QCoro::Task<QueriedDocuments> queryEqual(cloud::CollectionReference, std::string, Value) override {
    co_return QueriedDocuments{};
  }
  QCoro::Task<QueriedDocuments> queryContaining(cloud::CollectionReference, std::string, Value) override {
    co_return QueriedDocuments{};
  }
  int reads = 0;
  std::vector<std::pair<std::string, ValueMap>> puts;

 private:
  int taken_;
};

// Runs createInvite against a handle that decides how many codes are taken, since real draws would
// practically never collide.
TEST(InviteCodeSearchTest, OnlyFiveTakenCodesFail) {
  ScopedVirtualClock clock;
  // The backend only supplies a client for making document references. The reads and writes go to
  // the handle, so nothing is stored here.
  const auto backend = cloud::CloudBackend::inMemory();
  const auto client = backend->connectDevice()->firestore();
  // The built-in roles are picked by position: the tests take index 1 for staff and index 0 for
  // manager.
  const RoleModel staff = builtinRoles()[1];

  TakenCodesWrite fourTaken(4);
  const InviteModel made = runTask(
      InviteService::createInvite(fourTaken, client, "biz", "biz", "  Sam@Example.COM ", "  Sam  ", staff));
  EXPECT_EQ(fourTaken.reads, 5) << "the fifth attempt may still find a free code";
  ASSERT_EQ(fourTaken.puts.size(), 1u);
  EXPECT_EQ(fourTaken.puts[0].first, made.inviteCode);
  EXPECT_EQ(made.email, "sam@example.com");
  EXPECT_EQ(made.name, "Sam");
  // Exact equality is possible only because the virtual clock stands still between the call and
  // this line.
  EXPECT_EQ(made.expiresAt, Clock::current().now().plus(std::chrono::seconds(7200)));
  EXPECT_EQ(made.permissions, staff.fullPermissions());
  // What is stored and what is returned must agree, as the caller shows the returned invite
  // without reading it back.
  EXPECT_EQ(fourTaken.puts[0].second, made.toMap());

  TakenCodesWrite fiveTaken(5);
  try {
    runTask(InviteService::createInvite(fiveTaken, client, "biz", "biz", "sam@example.com", "Sam", staff));
    ADD_FAILURE() << "five taken codes gave a code";
  } catch (const InviteCodeExhausted& error) {
    EXPECT_EQ(std::string(error.what()), "InviteCodeExhausted: no free invite code in 5 attempts");
    EXPECT_EQ(error.attempts(), 5);
  }
  // Giving up must leave nothing behind, and above all must not write over an invite that already
  // has the code.
  EXPECT_TRUE(fiveTaken.puts.empty());

  TakenCodesWrite none(0);
  // The name is blank rather than empty, so this also shows that it is trimmed before it is
  // checked.
  EXPECT_EQ(inviteFailure(InviteService::createInvite(none, client, "biz", "biz", "sam@example.com", "  ", staff)),
            "Enter a name");
  EXPECT_EQ(none.reads, 0) << "a bad name is refused before any read";
}

// A restaurant with its owner and a join code; the joining person on a second device.
class InviteServiceTest : public ::testing::Test {
 protected:
  // The owner signs up on the owner's own device. The records are then placed from the backend's
  // side, with the owner's uid serving as the restaurant's id as well.
  void SetUp() override {
    ownerUid_ = runTask(ownerApp_->auth()->createUserWithEmailAndPassword("owner@example.com", "correct horse")).uid;
    put("users/" + ownerUid_, ValueMap{{"email", "owner@example.com"}, {"businessId", ownerUid_}});
    put("businesses/" + ownerUid_, ValueMap{{"name", "Spice House"}, {"joinCode", "QRV-SPIC-1234"}});
    // The join code is the id of this document, so a person who has the code can find the
    // restaurant without searching.
    put("joinCodes/QRV-SPIC-1234", ValueMap{{"businessId", ownerUid_}, {"businessName", "Spice House"}});
  }

  // Transactions run through the given device, so the same set-up writes as the owner or as the
  // joining person depending on the app passed in.
  static std::shared_ptr<OnlineWriter> writerOf(const std::shared_ptr<cloud::CloudApp>& app) {
    auto client = app->firestore();
    return OnlineWriter::create(
        [] {
          // Starts as online and never changes, which leaves the connection out of these tests.
          return connectionChanges(AsyncValue<ConnectionStatus>::data(ConnectionStatus::online),
                                   Stream<AsyncValue<ConnectionStatus>>::never());
        },
        OnlineWriter::transactionsOf(client), OnlineWriter::serverChecksOf());
  }
  void put(const std::string& path, ValueMap data) {
    backend_->documents()->adminCommit(
        {cloud::WriteOperation{cloud::WriteOperation::Kind::set, ResourcePath::parse(path), std::move(data)}});
  }
  // Gives nothing for a missing document. The tests dereference the result directly where the
  // document must exist.
  std::optional<ValueMap> stored(const std::string& path) {
    return backend_->documents()->adminRead(ResourcePath::parse(path)).data;
  }
  std::string uidOf(const std::string& email) {
    const auto account = backend_->accounts()->accountByEmail(email);
    return account ? account->uid : std::string();
  }
  // The owner's invite, made through a save on the owner's device.
  InviteModel invite(const std::string& email, const RoleModel& role) {
    auto writer = writerOf(ownerApp_);
    auto client = ownerApp_->firestore();
    // The captures are copies, so the body doesn't lean on this function's arguments. The uid is
    // passed twice: the owner's uid is the restaurant's id, and the owner is also the one who
    // invites.
    return runTask(writer->save([client, uid = ownerUid_, email, role](SetUpWrite& write) {
      return InviteService::createInvite(write, client, uid, uid, email, "  Sam Jones ", role);
    }));
  }
  // New logins are made on the joining device, so the owner's session on the other one is left
  // alone and can still create invites.
  std::shared_ptr<InviteService> joiningService() {
    auto client = joinApp_->firestore();
    return std::make_shared<InviteService>(client,
                                           std::make_shared<FirebaseNewLogins>(joinApp_->auth(), serverHasAccountRecord(client)),
                                           process_);
  }

  // Declared first, so the virtual clock is in place before the backend is built and goes last,
  // after everything that may ask it for the time.
  ScopedVirtualClock clock_;
  std::shared_ptr<cloud::CloudBackend> backend_ = cloud::CloudBackend::inMemory(cloud::testing::cheapAccounts(std::chrono::hours(100)));
  // Two devices on one backend: an invite saved on the owner's device is read and used on the
  // other.
  std::shared_ptr<cloud::CloudApp> ownerApp_ = backend_->connectDevice();
  std::shared_ptr<cloud::CloudApp> joinApp_ = backend_->connectDevice();
  std::string ownerUid_;
  std::shared_ptr<ProcessState> process_ = std::make_shared<ProcessState>();
  testing::ScopedRecordingSink reports_;
};

TEST_F(InviteServiceTest, TheJoinCodeFindsTheRestaurantWhateverTheCaseAndBlanks) {
  auto service = joiningService();
  EXPECT_EQ(runTask(service->lookupBusiness("  qrv-spic-1234 ")), (JoinedBusiness{ownerUid_, "Spice House"}));
  // Well formed but unknown: no restaurant, and no error either.
  EXPECT_EQ(runTask(service->lookupBusiness("QRV-SPIC-9999")), std::nullopt);
  EXPECT_EQ(runTask(service->lookupBusiness("QRV-SPIC-1234/../x")), std::nullopt) << "never a path";
  // Not the shape of a join code, so it must give nothing, whatever document of that name may
  // exist.
  EXPECT_EQ(runTask(service->lookupBusiness("_connection-probe")), std::nullopt);
}

TEST_F(InviteServiceTest, AnInviteValidatesOnlyWhilePendingAndReadable) {
  const InviteModel made = invite(" Sam@Example.com ", builtinRoles()[1]);
  ASSERT_EQ(stored("businesses/" + ownerUid_ + "/invites/" + made.inviteCode)->at("email"), Value("sam@example.com"));
  auto service = joiningService();
  // Lower case and blanks, as a person might type it. The look-up has to bring it back to the
  // stored form before it reads.
  QString lower = QString::fromStdString(made.inviteCode).toLower();
  EXPECT_EQ(runTask(service->validateInvite(ownerUid_, " " + lower.toStdString() + " ")), made);
  // Four characters are too few for a code, while the eight letters on the next line have the
  // right shape and fail only because no such invite exists.
  EXPECT_EQ(runTask(service->validateInvite(ownerUid_, "ABCD")), std::nullopt);
  EXPECT_EQ(runTask(service->validateInvite(ownerUid_, "AAAAAAAA")), std::nullopt) << "missing";
  EXPECT_EQ(runTask(service->validateInvite("", made.inviteCode)), std::nullopt);

  // 7199 seconds leave one to go, and the jump of two below passes the expiry by one. The exact
  // instant is covered by the model's own test.
  clock_->jumpWallClock(std::chrono::seconds(7199));
  EXPECT_EQ(runTask(service->validateInvite(ownerUid_, made.inviteCode)), made) << "one second before the expiry";
  clock_->jumpWallClock(std::chrono::seconds(2));
  EXPECT_EQ(runTask(service->validateInvite(ownerUid_, made.inviteCode)), std::nullopt) << "one second after";
}

TEST_F(InviteServiceTest, AnUnreadableInviteIsReportedWithItsCodeMasked) {
  const InviteModel made = invite("sam@example.com", builtinRoles()[1]);
  ValueMap data = made.toMap();
  // A status the model refuses to read, so the document is there but can't be turned into an
  // invite.
  data.set("status", "cancelled");
  put("businesses/" + ownerUid_ + "/invites/" + made.inviteCode, data);
  // The owner reads it (strangers are refused a non-pending invite by the backend).
  auto client = ownerApp_->firestore();
  // This service is only used for the look-up, which makes no login, so it gets no new-logins
  // object.
  const InviteService ownerSide(client, nullptr, process_);
  EXPECT_EQ(runTask(ownerSide.validateInvite(ownerUid_, made.inviteCode)), std::nullopt);
  // Has to stop the test when nothing was reported, because back() on an empty list is undefined.
  ASSERT_FALSE(reports_.contexts().empty());
  const QString context = reports_.contexts().back();
  EXPECT_EQ(context, QString::fromStdString("invite: unreadable document " + made.inviteCode.substr(0, 2) + "…"));
  // The code lets somebody join, so a report may carry its first two characters but never the
  // whole.
  EXPECT_FALSE(context.contains(QString::fromStdString(made.inviteCode)));
  EXPECT_EQ(runTask(joiningService()->validateInvite(ownerUid_, made.inviteCode)), std::nullopt)
      << "refused by the backend: none";
}

TEST_F(InviteServiceTest, JoiningMakesOneUnverifiedMemberWithTheStoredInvitesRole) {
  RoleModel manager = builtinRoles()[0];
  const InviteModel made = invite("sam@example.com", manager);
  auto service = joiningService();
  const auto validated = runTask(service->validateInvite(ownerUid_, made.inviteCode));
  ASSERT_TRUE(validated);
  // What the device holds is not what counts: the role comes from the stored invite.
  InviteModel held = *validated;
  // The device's copy now claims the owner's role, a discount of 100 and every permission. None of
  // this may reach the member, who must come out as a manager with 50.
  held.roleId = "owner";
  held.roleName = "Owner";
  held.maxDiscountPercent = 100;
  held.permissions = switches(true);
  std::vector<int> gate;
  const auto watch = QObject::connect(&process_->part<AccountSetupGate>(), &AccountSetupGate::changed,
                                      [&] { gate.push_back(process_->part<AccountSetupGate>().count()); });
  runTask(service->registerStaff(writerOf(joinApp_), "  Sam  ", held, "correct horse"));
  // The watcher writes to the local gate by reference, so it is disconnected before the test can
  // end.
  QObject::disconnect(watch);
  EXPECT_EQ(gate, (std::vector<int>{1, 0}));

  const std::string uid = uidOf("sam@example.com");
  ASSERT_FALSE(uid.empty());
  const ValueMap member = *stored("businesses/" + ownerUid_ + "/members/" + uid);
  // The member starts as unverified: knowing the invite doesn't prove that the address belongs to
  // the person.
  EXPECT_EQ(member.at("status"), Value("unverified"));
  EXPECT_EQ(member.at("displayName"), Value("Sam"));
  EXPECT_EQ(member.at("roleId"), Value("manager"));
  EXPECT_EQ(member.at("role"), Value("Manager"));
  EXPECT_EQ(member.at("permissions"), Value(manager.fullPermissions()));
  EXPECT_EQ(member.at("maxDiscountPercent"), Value(50.0));
  EXPECT_EQ(member.at("inviteCode"), Value(made.inviteCode));
  const ValueMap user = *stored("users/" + uid);
  EXPECT_EQ(user.at("businessId"), Value(ownerUid_));
  EXPECT_EQ(user.at("email"), Value("sam@example.com"));
  EXPECT_TRUE(user.contains("acceptedPrivacyVersion"));
  // Staff accept the privacy text only. The terms version is what an owner's registration records.
  EXPECT_FALSE(user.contains("acceptedTermsVersion"));
  const ValueMap used = *stored("businesses/" + ownerUid_ + "/invites/" + made.inviteCode);
  // The used mark, the person's uid and the time are what closes the invite, so they have to be
  // written along with the member.
  EXPECT_EQ(used.at("status"), Value("used"));
  EXPECT_EQ(used.at("usedByUid"), Value(uid));
  EXPECT_TRUE(used.at("usedAt").isTimestamp());

  // One invite makes one member: a second person with the same codes is refused.
  EXPECT_EQ(runTask(service->validateInvite(ownerUid_, made.inviteCode)), std::nullopt);
}

TEST_F(InviteServiceTest, AJoiningOnAnInviteNoLongerValidIsRefusedAndTheLoginTakenBack) {
  const InviteModel made = invite("sam@example.com", builtinRoles()[1]);
  auto service = joiningService();
  // Valid when it was fetched. The attempts below start from this copy, so the refusal must come
  // from the check made while joining and not from the look-up.
  const InviteModel held = *runTask(service->validateInvite(ownerUid_, made.inviteCode));

  // The order of the rows matters, as each starts from what the one before left on the backend and
  // on the clock.
  const struct {
    const char* why;
    std::function<void(InviteModel&)> change;
  } rows[] = {
      {"used meanwhile", [&](InviteModel&) {
         ValueMap data = made.toMap();
         data.set("status", "used");
         put("businesses/" + ownerUid_ + "/invites/" + made.inviteCode, data);
       }},
      {"expired meanwhile", [&](InviteModel&) {
         // Puts the pending invite back first, or the used mark from the row above would cause the
         // refusal and the expiry would go untested.
         put("businesses/" + ownerUid_ + "/invites/" + made.inviteCode, made.toMap());
         clock_->jumpWallClock(std::chrono::seconds(7201));
       }},
      {"for another address", [&](InviteModel& invite) {
         // Undoes the 7201 seconds of the row above, so the stored invite is pending and in time
         // again. Only the address is then wrong.
         clock_->jumpWallClock(std::chrono::seconds(-7201));
         invite.email = "mallory@example.com";
       }},
  };
  for (const auto& row : rows) {
    // A copy for each row, so the changed address of the last one doesn't spoil held, which is
    // used again after the loop.
    InviteModel attempt = held;
    row.change(attempt);
    EXPECT_EQ(inviteFailure(service->registerStaff(writerOf(joinApp_), "Sam", attempt, "correct horse")),
              InviteService::kInvalidInviteMessage)
        << row.why;
    // Asks for the address of this attempt, since the last row's login would be made under the
    // changed one.
    EXPECT_EQ(uidOf(attempt.email), "") << row.why << ": the new login is deleted";
    EXPECT_FALSE(joinApp_->auth()->currentUser()) << row.why;
  }
  // The stored invite is valid again at this point and held is untouched, so the 61 characters,
  // one over the limit, are all that can be refused.
  EXPECT_EQ(inviteFailure(service->registerStaff(writerOf(joinApp_), std::string(61, 'x'), held, "correct horse")),
            "Use 60 characters or fewer");
}

}  // namespace
}  // namespace quorvel

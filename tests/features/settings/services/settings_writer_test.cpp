/*
 * Runs the settings writer against an in-memory document store, checking the order and text of its
 * refusals and the fields each accepted save changes. The fixture seeds one restaurant's setup
 * document through the owner's device, then builds writers that ask a callback for the current
 * member and go through an online writer with a fixed connection status. Results are read back
 * from the server through the owner's client, whichever device saved.
 */
#include "features/settings/services/settings_writer.h"

#include "core/data/firestore/cloud_fixture.h"
#include "core/data/firestore/online_writer.h"
#include "core/errors/exceptions.h"
#include "core/platform/clock.h"
#include "features/printing/models/receipt_layout_settings.h"
#include "core/data/business/store_hours.h"
#include "support/member_fixtures.h"

#include <gtest/gtest.h>

#include <functional>

namespace quorvel {
namespace {

using namespace std::chrono_literals;
using cloud::Value;
using cloud::ValueMap;
using cloud::testing::Device;
using cloud::testing::finish;
using cloud::testing::user;

const std::string kOwner = "own1";  // a restaurant's id is its owner's uid
const std::string kSetup = "businesses/own1/settings/setup";

MemberValue ownerMember() { return testing::knownMember(true, "active"); }

// Status and switch vary separately, so a test can show that an inactive member is refused even
// with the switch on.
MemberValue staffWith(const std::string& status, bool settingsSwitch) {
  MemberModel member = testing::memberWith(false, status);
  member.permissions.set("settingsWrite", settingsSwitch);
  return MemberValue::data(member);
}

// The field's value; absent reads as null (the tests that care look with find).
Value at(const ValueMap& map, std::string_view key) {
  const Value* value = map.find(key);
  return value ? *value : Value();
}

StoreHours mondayOnly() { return StoreHours({{1, OpeningPeriod{540, 1320}}}); }

// The message of the save's failure, or "" when it saved.
template <class T>
std::string failureOf(std::function<QCoro::Task<T>()> save) {
  // save is called inside the try, so a refusal thrown by the call itself is caught just like one
  // thrown while the task runs.
  try {
    finish(save());
    return "";
  } catch (const std::exception& e) {
    return e.what();
  }
}

class SettingsWriterTest : public ::testing::Test {
 protected:
  SettingsWriterTest() {
    // The charges save must leave businessName alone, which shows a merge rather than a
    // replacement. updatedAt starts one microsecond after the epoch, so a stamp from a save can't
    // be mistaken for the seed.
    finish(owner_.client->doc(kSetup).set(ValueMap{{"countryCode", "CA"},
                                                   {"countryName", "Canada"},
                                                   {"currencyCode", "CAD"},
                                                   {"currencySymbol", "$"},
                                                   {"taxRate", 0.13},
                                                   {"businessName", "Golden"},
                                                   {"updatedAt", Value(Instant::fromMicrosSinceEpoch(1))}}));
  }

  // The status callback counts its calls in connectionChecks_ through this, so a writer built on
  // it must not be used after the fixture is gone.
  std::shared_ptr<OnlineWriter> onlineWriter(Device& device, bool online = true) {
    return OnlineWriter::create(
        [this, online] {
          ++connectionChecks_;
          return Stream<ConnectionStatus>::value(online ? ConnectionStatus::online : ConnectionStatus::offline);
        },
        OnlineWriter::transactionsOf(device.client), OnlineWriter::serverChecksOf());
  }

  // The callback copies the shared pointer, not the member: assigning to *member_ later reaches
  // writers already built. The businessId is fixed at construction, so a case with another id
  // needs its own writer.
  SettingsWriter writerOn(Device& device, std::string businessId = kOwner, bool online = true) {
    return SettingsWriter(std::move(businessId), [member = member_] { return *member; }, onlineWriter(device, online),
                          device.client);
  }

  // Asks for the server's copy so that a save made by another device is seen; a snapshot without
  // data becomes an empty map.
  ValueMap stored(const std::string& path = kSetup) {
    auto snapshot = finish(owner_.client->doc(path).get(cloud::Source::server));
    return snapshot.data() ? *snapshot.data() : ValueMap{};
  }

  // Declared first, so virtual time is in place before the store and the devices are built, and
  // outlasts them.
  ScopedVirtualClock clock_;
  std::shared_ptr<cloud::DocumentStore> server_ = std::make_shared<cloud::DocumentStore>();
  Device owner_{server_, user(kOwner)};
  std::shared_ptr<MemberValue> member_ = std::make_shared<MemberValue>(ownerMember());
  int connectionChecks_ = 0;
};

// Which refusal a save meets first: the member before the hours, the member before the restaurant.
TEST_F(SettingsWriterTest, ChecksInOrderAndRefusesWithTheSystemsTexts) {
  const std::string inactive = "your account is not active in this restaurant. Ask the owner.";
  const auto charges = [](const SettingsWriter& w) {
    return w.saveBusinessCharges("0.25", *countryByCode("GB"), std::nullopt, "20");
  };
  const auto incompleteHours = [](const SettingsWriter& w) { return w.saveStoreHours(StoreHours()); };
  const auto hours = [](const SettingsWriter& w) { return w.saveStoreHours(mondayOnly()); };
  const auto layout = [](const SettingsWriter& w) { return w.saveReceiptLayout(ReceiptLayoutSettings::defaults()); };
  // The fee needs an active member but not the switch. Active staff without it therefore get past
  // the member check and stop at the empty businessId, where the same member's charges save stops
  // at the permission.
  const auto fee = [](const SettingsWriter& w) { return w.rememberDeliveryFee(3.5); };
  struct Case {
    const char* what;
    MemberValue member;
    std::function<QCoro::Task<void>(const SettingsWriter&)> save;
    std::string businessId;
    std::string message;
  };
  // Several rows carry two faults at once to show which one wins. A missing member record reads as
  // an inactive account, while a member still loading gets a text of its own that invites another
  // try.
  const Case cases[] = {
      {"inactive with the switch", staffWith("inactive", true), charges, kOwner,
       "Can't access the business settings: " + inactive},
      {"active without the switch", staffWith("active", false), charges, kOwner,
       "You can't access the business settings. Ask the owner for the \"Access Business Settings\" permission."},
      {"layout without the switch", staffWith("active", false), layout, kOwner,
       "You can't access the business settings. Ask the owner for the \"Access Business Settings\" permission."},
      {"not the owner, hours incomplete", staffWith("active", true), incompleteHours, kOwner,
       "Only the owner can change the store hours."},
      {"owner, hours incomplete", ownerMember(), incompleteHours, kOwner,
       "Every open day needs an opening and a closing time."},
      {"inactive, hours", staffWith("unverified", true), hours, kOwner, "Can't change the store hours: " + inactive},
      {"no member record", MemberValue::data(std::nullopt), fee, kOwner, "Can't take orders: " + inactive},
      {"member still loading", MemberValue::loading(), hours, kOwner, "Still loading. Try again."},
      {"no restaurant", ownerMember(), hours, "", "No restaurant is signed in."},
      {"no restaurant, fee", staffWith("active", false), fee, "", "No restaurant is signed in."},
      {"no restaurant but refused first", staffWith("active", false), charges, "",
       "You can't access the business settings. Ask the owner for the \"Access Business Settings\" permission."},
  };
  // Taken once for the whole table: a write to the setup document by any row shows in the
  // comparison at the end.
  const ValueMap before = stored();
  for (const auto& c : cases) {
    *member_ = c.member;
    const SettingsWriter writer = writerOn(owner_, c.businessId);
    EXPECT_EQ(failureOf<void>([&] { return c.save(writer); }), c.message) << c.what;
  }
  EXPECT_EQ(stored(), before);  // nothing written by any refused save
}

TEST_F(SettingsWriterTest, ChargeProblemsComeBeforeAnyConnectionCheck) {
  const SettingsWriter offline = writerOn(owner_, kOwner, /*online=*/false);
  try {
    // The task is never awaited: a missing country must throw out of the call itself, before there
    // is a task to run. Reaching the next line is the failure.
    auto save = offline.saveBusinessCharges("", std::nullopt, std::nullopt, "20");
    ADD_FAILURE() << "the save started";
  } catch (const FriendlyMessageException& e) {
    EXPECT_STREQ(e.what(), "Choose a country.");
  }
  EXPECT_EQ(connectionChecks_, 0);
  // With a country chosen, the same writer gets as far as the connection. The empty fee and rate
  // raise no problem of their own.
  EXPECT_EQ(failureOf<void>([&] { return offline.saveBusinessCharges("", *countryByCode("GB"), std::nullopt, ""); }),
            "No internet connection. Check your network and try again.");
}

TEST_F(SettingsWriterTest, EachSaveMergesOnlyItsOwnFields) {
  const SettingsWriter writer = writerOn(owner_);
  // Moves time on before the save, so a fresh stamp differs from the seeded one.
  clock_->jumpWallClock(1h);
  // Ontario is passed with the United Kingdom on purpose: a province that doesn't belong to the
  // country is stored as null. The fee text 0.255 rounds to 0.26, and the rate 13% becomes the
  // fraction 0.13.
  finish(writer.saveBusinessCharges("0.255", *countryByCode("GB"), ProvinceData{"ON", "Ontario", 0.13}, "13%"));
  ValueMap setup = stored();
  EXPECT_EQ(at(setup, "countryCode"), Value("GB"));
  EXPECT_EQ(at(setup, "countryName"), Value("United Kingdom"));
  // find tells a stored null from an absent field, which at can't. The null has to be written,
  // because a merge would leave an earlier province standing.
  EXPECT_TRUE(setup.find("provinceCode") && at(setup, "provinceCode").isNull());
  EXPECT_TRUE(setup.find("provinceName") && at(setup, "provinceName").isNull());
  EXPECT_EQ(at(setup, "currencyCode"), Value("GBP"));
  EXPECT_EQ(at(setup, "currencySymbol"), Value("\u00a3"));
  EXPECT_EQ(at(setup, "taxRate"), Value(0.13));
  EXPECT_EQ(at(setup, "bagFeePerBag"), Value(0.26));
  EXPECT_TRUE(at(setup, "bagFeePerBag").isReal());
  EXPECT_EQ(at(setup, "businessName"), Value("Golden"));
  ASSERT_TRUE(at(setup, "updatedAt").isTimestamp());
  const Instant chargesAt = at(setup, "updatedAt").asTimestamp();
  EXPECT_EQ(chargesAt, Clock::current().now());

  clock_->jumpWallClock(1h);
  finish(writer.rememberDeliveryFee(4.5));
  finish(writer.saveReceiptLayout(ReceiptLayoutSettings::defaults()));
  setup = stored();
  EXPECT_EQ(at(setup, "deliveryFee"), Value(4.5));
  EXPECT_EQ(at(setup, "updatedAt").asTimestamp(), chargesAt);  // untouched by the fee and the layout
  // Compares the whole document, so an extra field such as a timestamp would fail here.
  EXPECT_EQ(stored("businesses/own1/settings/receiptLayout"), ReceiptLayoutSettings::defaults().toMap());

  clock_->jumpWallClock(1h);
  finish(writer.saveStoreHours(mondayOnly()));
  setup = stored();
  EXPECT_EQ(at(setup, "storeHours"), Value(mondayOnly().toMap()));
  EXPECT_EQ(at(setup, "updatedAt").asTimestamp(), Clock::current().now());
  EXPECT_EQ(at(setup, "taxRate"), Value(0.13));
  EXPECT_EQ(at(setup, "deliveryFee"), Value(4.5));

  // The empty province name is filled in from the code QC. The rate comes from the text, 14.975 /
  // 100 = 0.14975, not from the 0 in the province, and the empty fee is stored as 0.0.
  finish(writer.saveBusinessCharges("", *countryByCode("CA"), ProvinceData{"QC", "", 0}, "14.975"));
  setup = stored();
  EXPECT_EQ(at(setup, "provinceCode"), Value("QC"));
  EXPECT_EQ(at(setup, "provinceName"), Value("Quebec"));
  EXPECT_EQ(at(setup, "taxRate"), Value(0.14975));
  EXPECT_EQ(at(setup, "bagFeePerBag"), Value(0.0));
  EXPECT_EQ(at(setup, "storeHours"), Value(mondayOnly().toMap()));
}

// The cloud lets each save through for the members the writer lets through.
TEST_F(SettingsWriterTest, MembersOtherThanTheOwnerSaveWhatTheyMay) {
  ValueMap permissions;
  for (const char* key : {"menuWrite", "tablesWrite", "printersWrite", "closingTasksWrite", "settingsWrite"})
    permissions.set(key, std::string(key) == "settingsWrite");
  ValueMap staffPermissions = permissions;
  staffPermissions.set("settingsWrite", false);
  // These documents are the cloud's record of each member, while member_ is what the writer is
  // told. The test keeps the two in step, so a save passes both.
  finish(owner_.client->doc("businesses/own1/members/set1")
             .set(ValueMap{{"status", "active"}, {"roleId", "manager"}, {"permissions", permissions}}));
  finish(owner_.client->doc("businesses/own1/members/staff1")
             .set(ValueMap{{"status", "active"}, {"roleId", "staff"}, {"permissions", staffPermissions}}));
  Device manager{server_, user("set1")};
  Device staff{server_, user("staff1")};

  *member_ = staffWith("active", true);
  const SettingsWriter managerWriter = writerOn(manager);
  EXPECT_EQ(failureOf<void>([&] { return managerWriter.saveBusinessCharges("", *countryByCode("FR"), {}, "20"); }), "");
  EXPECT_EQ(at(stored(), "countryCode"), Value("FR"));

  *member_ = staffWith("active", false);
  // managerWriter shares member_ and would now see the staff member too; it must not be used as
  // the manager past this point.
  const SettingsWriter staffWriter = writerOn(staff);
  EXPECT_EQ(failureOf<void>([&] { return staffWriter.rememberDeliveryFee(2.75); }), "");
  EXPECT_EQ(at(stored(), "deliveryFee"), Value(2.75));
}

}  // namespace
}  // namespace quorvel

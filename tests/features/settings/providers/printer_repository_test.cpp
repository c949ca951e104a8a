/*
 * Runs the printer repository and the printer list provider against an in-memory cloud with two
 * connected devices, one signed in as the owner and one as a staff member. Tests seed and inspect
 * documents directly in the backend's store, while saves and deletes go through a repository built
 * from one device's client, a fixed member value and a fixed connection status. Because the member
 * value and the stored member record are set separately, a test can make the client check and the
 * backend disagree. The list tests reuse that seeding but read through a provider container, and
 * must let the event loop run before they look at the result.
 */
#include "features/settings/data/printer_repository.h"

#include "core/data/business/business_scope.h"
#include "core/data/firebase/cloud_app_provider.h"
#include "core/data/firebase/cloud_backend.h"
#include "core/data/firestore/network_link.h"
#include "core/data/firestore/online_writer.h"
#include "core/data/firestore/recording_crash_sink.h"
#include "core/errors/error_types.h"
#include "core/providers/providers.h"
#include "features/settings/providers/printer_providers.h"
#include "support/member_fixtures.h"
#include "support/run_task.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>

namespace quorvel {
namespace {

using cloud::Value;
using cloud::ValueMap;

// Handling one event can queue another, so a single pass might stop halfway through a chain of
// updates; the repeated passes let follow-up work run too.
void settlePrinters() {
  for (int i = 0; i < 50; ++i) QCoreApplication::processEvents();
}

// The id is left unset, so saving the result creates a new document. Address and port are filled
// in as for a network printer, and a test of another connection type has to reset them.
PrinterConfig printerNamed(std::string name, bool isDefault) {
  PrinterConfig p;
  p.name = std::move(name);
  p.isDefaultReceiptPrinter = isDefault;
  p.address = "10.0.0.9";
  p.port = 9100;
  return p;
}

// A restaurant on an in-memory cloud: its owner on one device, a staff member on another.
class PrinterRepositoryTest : public ::testing::Test {
 protected:
  // The accounts come first because the paths below are built from their uids. The owner's uid
  // doubles as the business id.
  void SetUp() override {
    ownerUid_ = testing::runTask(ownerApp_->auth()->createUserWithEmailAndPassword("owner@example.com", "correct horse battery")).uid;
    staffUid_ = testing::runTask(staffApp_->auth()->createUserWithEmailAndPassword("staff@example.com", "correct horse battery")).uid;
    write("users/" + ownerUid_, ValueMap{{"email", Value("owner@example.com")}, {"businessId", Value(ownerUid_)}});
    write("businesses/" + ownerUid_, ValueMap{{"name", Value("Spice House")}});
    setStaffSwitch(false);
    businessId_ = ownerUid_;
  }

  void write(const std::string& path, ValueMap data) {
    // Tests rely on this set replacing the whole document: one writes the user record again
    // without businessId to take the restaurant away.
    backend_->documents()->adminCommit(
        {cloud::WriteOperation{cloud::WriteOperation::Kind::set, cloud::ResourcePath::parse(path), std::move(data)}});
  }
  // Changes only the stored member record. The repository's client check looks at the MemberValue
  // it was built with, so a test that needs both sides to agree must set both.
  void setStaffSwitch(bool on) {
    write("businesses/" + ownerUid_ + "/members/" + staffUid_,
          ValueMap{{"status", Value("active")}, {"permissions", Value(ValueMap{{"printersWrite", Value(on)}})}});
  }
  // Empty when there is no such document, which is how the tests recognise a deleted printer.
  std::optional<ValueMap> stored(const std::string& id) {
    return backend_->documents()->adminRead(cloud::ResourcePath::parse("businesses/" + ownerUid_ + "/printers/" + id)).data;
  }

  // A repository over `app`'s client; `member` is what the client check sees.
  std::shared_ptr<PrinterRepository> repository(const std::shared_ptr<cloud::CloudApp>& app, MemberValue member,
                                                ConnectionStatus status = ConnectionStatus::online) {
    auto client = app->firestore();
    // The status is copied and the change stream never emits, so a writer keeps one connection
    // state for its whole life; a test that needs another state builds another repository.
    auto writer = OnlineWriter::create(
        [status] { return connectionChanges(AsyncValue<ConnectionStatus>::data(status), Stream<AsyncValue<ConnectionStatus>>::never()); },
        OnlineWriter::transactionsOf(client), OnlineWriter::serverChecksOf());
    // The business id is read through the fixture on each call, so clearing businessId_ also
    // affects a repository that already exists, whereas the member is a copy fixed here.
    return std::make_shared<PrinterRepository>([this] { return businessId_; }, client,
                                               [member] { return member; }, writer);
  }
  std::shared_ptr<PrinterRepository> owner() { return repository(ownerApp_, testing::knownMember(true, "active")); }

  // The order of these fields matters: both devices are initialised from backend_, so it has to be
  // declared before them.
  std::shared_ptr<cloud::CloudBackend> backend_ = cloud::CloudBackend::inMemory();
  std::shared_ptr<cloud::CloudApp> ownerApp_ = backend_->connectDevice();
  std::shared_ptr<cloud::CloudApp> staffApp_ = backend_->connectDevice();
  std::string ownerUid_;
  std::string staffUid_;
  std::string businessId_;
};

// Saving with the flag on has to clear it on the previous holder, and saving with it off has to
// leave the holder alone. A starts as the default, B takes over, and C then changes nothing.
TEST_F(PrinterRepositoryTest, OnlyOnePrinterStaysTheDefault) {
  auto repo = owner();
  const std::string a = testing::runTask(repo->savePrinter(printerNamed("A", true)));
  const std::string b = testing::runTask(repo->savePrinter(printerNamed("B", false)));
  auto isDefault = [&](const std::string& id) { return stored(id)->at("isDefaultReceiptPrinter").asBool(); };
  ASSERT_TRUE(isDefault(a));

  // Giving the config B's id makes the save address the existing document instead of creating
  // another one.
  PrinterConfig printerB = printerNamed("B", true).copyWith(b);
  EXPECT_EQ(testing::runTask(repo->savePrinter(printerB)), b) << "a saved printer keeps its id";
  EXPECT_FALSE(isDefault(a));
  EXPECT_TRUE(isDefault(b));

  // The whole map is kept rather than just the flag, so a needless rewrite of A that altered some
  // other field would show up too.
  const ValueMap aBefore = *stored(a);
  testing::runTask(repo->savePrinter(printerB));
  EXPECT_EQ(*stored(a), aBefore) << "saving B again as the default touches no other document";

  const std::string c = testing::runTask(repo->savePrinter(printerNamed("C", false)));
  EXPECT_TRUE(isDefault(b)) << "C without the flag leaves B's";
  EXPECT_FALSE(isDefault(c));
  EXPECT_EQ(c.size(), 20u) << "a generated document id";
}

// One document is saved first as a usb printer and then as a network printer. The usb fields must
// be present and null afterwards, since a key left out of the save could leave the old value
// standing.
TEST_F(PrinterRepositoryTest, ASaveWritesNullsForFieldsThatNoLongerApplyAndStampsBothTimes) {
  auto repo = owner();
  PrinterConfig usb = printerNamed("Till", false);
  usb.connectionType = PrinterConnectionType::usb;
  usb.address.reset();
  usb.port.reset();
  usb.usbDeviceId = "usb-1";
  usb.usbDeviceName = "Star";
  const std::string id = testing::runTask(repo->savePrinter(usb));
  const Value firstCreated = stored(id)->at("createdAt");
  ASSERT_TRUE(firstCreated.isTimestamp());

  // The port is still unset from the usb step, so the comparison with fromDoc below also covers
  // reading an empty field back.
  PrinterConfig network = usb.copyWith(id);
  network.connectionType = PrinterConnectionType::network;
  network.usbDeviceId.reset();
  network.usbDeviceName.reset();
  network.address = "10.0.0.7";
  testing::runTask(repo->savePrinter(network));
  const ValueMap after = *stored(id);
  EXPECT_TRUE(after.at("usbDeviceId").isNull());
  EXPECT_TRUE(after.at("usbDeviceName").isNull());
  EXPECT_EQ(after.at("address"), Value("10.0.0.7"));
  EXPECT_TRUE(after.at("updatedAt").isTimestamp());
  EXPECT_GT(after.at("createdAt").asTimestamp(), firstCreated.asTimestamp()) << "createdAt is set on every save";
  EXPECT_EQ(PrinterConfig::fromDoc(id, after), network);

  testing::runTask(repo->deletePrinter(id));
  EXPECT_FALSE(stored(id));
}

TEST_F(PrinterRepositoryTest, RefusalsReachTheCallerWithTheirTexts) {
  // Runs a save and then a delete, and both must fail with the same text. Backend errors are
  // compared by their code and the others by their message, so the CloudException handler has to
  // stand before the general one.
  auto expectRefusal = [&](std::shared_ptr<PrinterRepository> repo, const std::string& text) {
    for (int op = 0; op < 2; ++op) {
      try {
        if (op == 0) {
          testing::runTask(repo->savePrinter(printerNamed("X", true)));
        } else {
          // No printer p1 is ever stored, so the refusal may not depend on the document being
          // there.
          testing::runTask(repo->deletePrinter("p1"));
        }
        ADD_FAILURE() << text;
      } catch (const CloudException& error) {
        EXPECT_EQ(error.code(), text);
      } catch (const std::exception& error) {
        EXPECT_EQ(std::string(error.what()), text);
      }
    }
  };
  const MemberValue staffWithout = testing::knownMember(false, "active");
  expectRefusal(repository(staffApp_, staffWithout),
                "You can't change the printers. Ask the owner for the \"Set up printers\" permission.");
  expectRefusal(repository(staffApp_, testing::knownMember(false, "suspended")),
                "Can't change the printers: your account is not active in this restaurant. Ask the owner.");
  expectRefusal(repository(staffApp_, MemberValue::loading()), "Still loading. Try again.");
  // The client check skipped (the reader says owner): the engine itself refuses.
  expectRefusal(repository(staffApp_, testing::knownMember(true, "active")), "permission-denied");
  expectRefusal(repository(ownerApp_, testing::knownMember(true, "active"), ConnectionStatus::offline),
                "No internet connection. Check your network and try again.");
  // Must be cleared before the calls run and put back afterwards, because the staff save further
  // down reads the same field.
  businessId_.clear();
  expectRefusal(owner(), "No restaurant is signed in.");
  businessId_ = ownerUid_;

  // Staff with the switch, checked by both sides.
  MemberModel allowed = testing::memberWith(false, "active");
  // The permission is needed in two places: in this model for the client check, and in the stored
  // record for the backend. The cases above show that lacking either one is enough for a refusal.
  allowed.permissions.set("printersWrite", true);
  setStaffSwitch(true);
  const std::string id = testing::runTask(repository(staffApp_, MemberValue::data(allowed))->savePrinter(printerNamed("S", false)));
  EXPECT_TRUE(stored(id));

  // The commit lands but its answer is lost.
  ownerApp_->link()->loseNextCommitAnswers();
  // A lost answer leaves the outcome unknown, so it has its own exception type and wording. An
  // exception of another type is not caught here and fails the test.
  try {
    testing::runTask(owner()->savePrinter(printerNamed("Lost", false)));
    ADD_FAILURE() << "saved";
  } catch (const SaveUnconfirmedException& error) {
    EXPECT_STREQ(error.what(), "Couldn't confirm the save. Check your network and try again.");
  }
}

class PrinterListTest : public PrinterRepositoryTest {
 protected:
  // The base set-up signs the owner in and seeds the restaurant, which the container's providers
  // depend on through ownerApp_.
  void SetUp() override {
    PrinterRepositoryTest::SetUp();
    container_ = std::make_unique<ProviderContainer>(
        std::vector<ProviderOverride>{cloudAppProvider.overrideWithValue(ownerApp_)});
  }
  // The subscription is released first because its callback reads container_, which must still
  // exist whenever the callback runs.
  void TearDown() override {
    subscription_.reset();
    container_.reset();
  }
  void watch() {
    subscription_ = container_->listen(printerConfigsProvider, [this](const auto&) {
      const auto again = container_->read(printerConfigsProvider);
      if (again.hasValue()) ++lists_;
    });
  }
  // Needs a provider that already has a value, so settle before calling it. The provider's order
  // is kept, which lets tests check the sorting.
  std::vector<std::string> names() {
    std::vector<std::string> out;
    const auto list = container_->read(printerConfigsProvider);
    for (const auto& p : list.value()) out.push_back(p.name);
    return out;
  }
  std::unique_ptr<ProviderContainer> container_;
  std::optional<ProviderSubscription> subscription_;
  int lists_ = 0;
};

TEST_F(PrinterListTest, WithoutARestaurantTheListIsEmptyAndNothingIsQueried) {
  write("users/" + ownerUid_, ValueMap{{"email", Value("owner@example.com")}});
  // A query of the restaurant's printers would be refused and reported.
  backend_->documents()->refuseListeners(cloud::ResourcePath::parse("businesses/" + ownerUid_ + "/printers"));
  // The sink has to be in place before watch(), or a report made while the listeners start would
  // be missed.
  testing::ScopedRecordingSink reports;
  watch();
  settlePrinters();
  ASSERT_TRUE(container_->read(printerConfigsProvider).hasValue());
  EXPECT_TRUE(names().empty());
  // An empty list alone could also come from a query that failed, so the absence of a printers
  // report is what shows that none was made.
  for (const QString& context : reports.contexts()) EXPECT_FALSE(context.startsWith("printers")) << context.toStdString();
}

TEST_F(PrinterListTest, UnreadableDocumentsAreSkippedAndReportedWhileTheOthersShow) {
  const std::string base = "businesses/" + ownerUid_ + "/printers/";
  // The ids run against the names: sorting by id would put Kitchen (ok1) before Bar (ok2), so the
  // expected order can only come from the names.
  write(base + "ok2", printerNamed("Bar", false).toMap());
  write(base + "ok1", printerNamed("Kitchen", false).copyWith("ok1").toMap());
  // Each bad document differs from a good one in a single field: an unexpected letter case, a
  // missing key, a blank name, or text where a number belongs.
  write(base + "wrongCase", printerNamed("Aa", false).toMap().with("type", Value("Thermal")));
  ValueMap noEnabled = printerNamed("Ab", false).toMap();
  noEnabled.erase("enabled");
  write(base + "noEnabled", noEnabled);
  write(base + "blankName", printerNamed("  ", false).toMap());
  write(base + "portText", printerNamed("Ac", false).toMap().with("port", Value("9100")));
  testing::ScopedRecordingSink reports;
  watch();
  settlePrinters();
  ASSERT_TRUE(container_->read(printerConfigsProvider).hasValue());
  EXPECT_EQ(names(), (std::vector<std::string>{"Bar", "Kitchen"})) << "ordered by name";
  for (const char* id : {"wrongCase", "noEnabled", "blankName", "portText"})
    EXPECT_EQ(std::count(reports.contexts().begin(), reports.contexts().end(),
                         QString("printers: skipped malformed document ") + id),
              1)
        << id;

  // Added while the subscription is live, this one has to appear between the two others without a
  // new listen.
  write(base + "ok3", printerNamed("Counter", false).toMap());
  settlePrinters();
  EXPECT_EQ(names(), (std::vector<std::string>{"Bar", "Counter", "Kitchen"}));
}

}  // namespace
}  // namespace quorvel

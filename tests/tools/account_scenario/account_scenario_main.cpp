// Runs the account service on a file-backed cloud ("cloud.sqlite" in the folder) as a till
// would, and prints one line per step: the standing after registration, the standing after the
// verification mail's code is applied, what a wrong-password sign-in says, and the refusal a
// Staff-role member the owner added meets when editing the menu.
//
//   quorvel_account_scenario <folder>
#include "core/data/firebase/cloud_app_provider.h"
#include "core/data/firebase/cloud_backend.h"
#include "core/data/firebase/connection_status_provider.h"
#include "core/data/firebase/online_writer_provider.h"
#include "core/data/firestore/firestore_business_paths.h"
#include "core/errors/error_messages.h"
#include "core/errors/error_text.h"
#include "core/platform/folder_roots.h"
#include "core/providers/process_state.h"
#include "core/providers/known.h"
#include "core/providers/providers.h"
#include "features/auth/models/role_model.h"
#include "features/auth/providers/account_providers.h"
#include "features/auth/providers/identity_providers.h"
#include "features/auth/providers/member_providers.h"
#include "features/auth/services/auth_repository.h"
#include "features/auth/services/permission_checks.h"
#include "features/auth/services/terms_acceptance.h"
#include "features/menu/providers/starter_menu_of_this_app.h"
#include "support/kept_listeners.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <functional>
#include <iostream>

namespace quorvel::scenario {
namespace {

using testing::runTask;

constexpr const char* kOwnerEmail = "olivia@cornercafe.example";
constexpr const char* kOwnerPassword = "correct horse battery";
constexpr const char* kStaffEmail = "sam@cornercafe.example";
constexpr const char* kStaffPassword = "staple battery horse";

// Lets the cloud's answers arrive until `done` holds; a state error after 20 seconds.
void waitUntil(const std::function<bool()>& done, const char* what) {
  QElapsedTimer waited;
  waited.start();
  while (!done()) {
    if (waited.elapsed() > 20'000) throw StateError(std::string("timed out waiting for ") + what);
    // Handles pending events for at most 20 ms, then the condition is checked again. Without this
    // call nothing queued on this thread would be delivered, and the loop would only run into its
    // timeout.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
}

// An already finished task, for a callback that must return one although its work is synchronous.
QCoro::Task<void> done() { co_return; }

// Drives one device through the whole story, each step relying on the account state the previous
// one left. The backend is held next to the device because the scenario also acts on the server's
// side: it reads the outbox and creates the staff account there directly.
class Scenario {
 public:
  Scenario(std::shared_ptr<cloud::CloudBackend> backend, std::shared_ptr<cloud::CloudApp> device,
           std::shared_ptr<ProcessState> process)
      : backend_(std::move(backend)),
        device_(std::move(device)),
        container_({processStateProvider.overrideWithValue(std::move(process)),
                    cloudAppProvider.overrideWithValue(device_), starterMenuSeedOfThisApp()}) {
    // The later waits and the permission check read these three providers, so listening starts
    // before any step runs.
    kept_.keep(connectionStatusProvider);
    kept_.keep(currentStandingProvider);
    kept_.keep(currentMemberProvider);
  }
  ~Scenario() {
    // The listeners go first, while the container they listen on still exists.
    kept_.stop();
    container_.dispose();
  }

  void run() {
    const auto accounts = container_.read(authRepositoryProvider);
    runTask(accounts->registerOwner(OwnerRegistration{.businessName = "Corner Cafe",
                                                      .countryCode = "GB",
                                                      .countryName = "United Kingdom",
                                                      .currencyCode = "GBP",
                                                      .currencySymbol = "\u00A3",
                                                      .displayName = "Olivia",
                                                      .email = kOwnerEmail,
                                                      .password = kOwnerPassword,
                                                      .provinceCode = std::nullopt,
                                                      .provinceName = std::nullopt,
                                                      .taxRate = 0.2}));
    // knownStanding accepts whichever standing is present first, so the owner's record has to show
    // before the standing is printed.
    waitUntil([&] { return memberShown(kOwnerEmail); }, "the owner's record");
    std::cout << "standing after registration: " << knownStanding() << std::endl;

    // The code is applied on the backend, standing in for the owner opening the mail. The device
    // then asks for itself, and the email is marked confirmed only if confirmIfVerified answers
    // true.
    backend_->accounts()->applyEmailVerification(verificationCode());
    if (runTask(container_.read(emailVerificationProvider)->confirmIfVerified()))
      container_.read(signedInEmailConfirmedProvider.notifier())->markConfirmed();
    std::cout << "standing after verification: " << knownStanding() << std::endl;
    // Read before signing out, since currentUser is dereferenced here. The owner's uid later
    // serves as the business id in both the member record and the staff user's document.
    const std::string ownerUid = device_->auth()->currentUser()->uid;

    runTask(accounts->signOut());
    try {
      runTask(accounts->signIn(kOwnerEmail, "not the password"));
      // Reached only when the wrong password is accepted, which the scenario counts as a failure.
      throw StateError("a wrong password signed in");
    } catch (const AuthException&) {
      std::cout << "wrong-password sign-in: " << friendlyError(std::current_exception()).toStdString() << std::endl;
    }

    // The owner puts a person on the staff with the built-in Staff role; that person signs in.
    const std::string staffUid = backend_->accounts()->createAccount(kStaffEmail, kStaffPassword).account.uid;
    runTask(accounts->signIn(kOwnerEmail, kOwnerPassword));
    addStaffMember(ownerUid, staffUid);
    runTask(accounts->signOut());
    // Signs in on the device's auth directly instead of through the repository, because the user
    // document that names the business is only written in the next step.
    runTask(device_->auth()->signInWithEmailAndPassword(kStaffEmail, kStaffPassword));
    const cloud::FirestoreBusinessPaths paths(device_->firestore());
    // Ties the staff account to the business: this document, under the staff uid, names the
    // owner's uid as businessId, where addStaffMember has already put the matching member record.
    runTask(paths.user(staffUid).set(cloud::ValueMap{
        {"uid", staffUid}, {"email", kStaffEmail}, {"businessId", ownerUid}, {"displayName", "Sam"}}));
    waitUntil([&] { return memberShown(kStaffEmail); }, "the staff member's record");
    try {
      // A refusal arrives as an exception whose text becomes the printed line; a normal return
      // means the edit was allowed, and the run fails.
      requireSwitch(container_.read(currentMemberProvider), "menuWrite");
      throw StateError("a Staff-role member may edit the menu");
    } catch (const FriendlyMessageException& refusal) {
      std::cout << "staff menu edit: " << refusal.what() << std::endl;
    }
    runTask(accounts->signOut());
  }

 private:

  std::string knownStanding() {
    // The standing is empty until it is known. No events run between the last successful check and
    // the read below, so the value can be dereferenced.
    waitUntil([&] { return container_.read(currentStandingProvider).has_value(); }, "the member standing");
    return memberStandingName(*container_.read(currentStandingProvider));
  }

  std::string verificationCode() const {
    const auto& outbox = backend_->accounts()->outbox();
    // Searches from the back of the outbox, so if the owner was sent several verification mails
    // the last entry wins.
    for (auto mail = outbox.rbegin(); mail != outbox.rend(); ++mail)
      if (mail->kind == cloud::OutboxMail::Kind::verifyEmail && mail->to == kOwnerEmail) return mail->actionCode;
    throw StateError("no verification mail in the outbox");
  }

  bool memberShown(const std::string& email) {
    const MemberValue member = container_.read(currentMemberProvider);
    // A member that is known but empty does not count as shown. Comparing the email keeps the
    // previous account's member from passing for the new one after a change of sign-in.
    return knownFact(member).isKnown() && member.value() && member.value()->email == email;
  }

  void addStaffMember(const std::string& businessId, const std::string& staffUid) {
    // The role is picked by its position in the built-in list, so reordering that list changes
    // what this member may do and what the last printed line says.
    const RoleModel& staff = builtinRoles().at(1);
    const cloud::DocumentReference record =
        cloud::FirestoreBusinessPaths(device_->firestore()).member(businessId, staffUid);
    // The record carries the role's permissions and discount limit themselves, not just the role's
    // id.
    const cloud::ValueMap data{{"uid", staffUid},
                               {"email", kStaffEmail},
                               {"displayName", "Sam"},
                               {"roleId", staff.roleId},
                               {"role", staff.name},
                               {"status", "active"},
                               {"permissions", staff.fullPermissions()},
                               {"maxDiscountPercent", staff.maxDiscountPercent}};
    // Waits until the connection status is known, whatever it says, before handing the writer its
    // work.
    waitUntil([&] { return knownFact(container_.read(connectionStatusProvider)).isKnown(); }, "the connection");
    // The reference and the data are captured by value, so the callback does not depend on this
    // function's locals.
    runTask(container_.read(onlineWriterProvider)->saveVoid([record, data](SetUpWrite& write) {
      write.put(record, data);
      return done();
    }));
  }

  // Declaration order matters: members are initialised from top to bottom, container_ is built
  // from device_, and kept_ from container_.
  std::shared_ptr<cloud::CloudBackend> backend_;
  std::shared_ptr<cloud::CloudApp> device_;
  ProviderContainer container_;
  testing::KeptListeners kept_{container_};
};

}  // namespace
}  // namespace quorvel::scenario

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  // Exit codes: 2 for wrong usage, 1 for a step that failed, 0 when each step printed its line.
  if (argc != 2) {
    std::cerr << "usage: quorvel_account_scenario <folder>" << std::endl;
    return 2;
  }
  const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
  QDir().mkpath(folder);
  // Nothing of the run lands in the home folder: the containers' process state has the run's folders.
  auto process = std::make_shared<quorvel::ProcessState>();
  // Must be set before the scenario is built, because its container takes this process state in
  // the constructor.
  process->part<quorvel::FolderRoots>() = quorvel::FolderRoots(folder + "/Documents", folder + "/Application Support");
  try {
    const auto backend = quorvel::cloud::CloudBackend::openFile(folder + "/cloud.sqlite");
    // Living inside the try block, the scenario is torn down before the handler prints, and while
    // the application object still exists.
    quorvel::scenario::Scenario scenario(backend, backend->connectDevice(), process);
    scenario.run();
  } catch (...) {
    std::cerr << "account scenario failed: " << quorvel::errorText(std::current_exception()).toStdString() << std::endl;
    return 1;
  }
  return 0;
}

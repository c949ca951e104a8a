// Two tills on one file-backed cloud ("cloud.sqlite" in the folder), or on a quorvel-cloud: the
// owner registers on the first, makes the join code and an invite; the staff member joins on the
// second, confirms the mail's link from the outbox and is approved by the owner. Prints both
// codes, each standing of the new member, and what a second joining with the same codes meets.
//
//   quorvel_staff_scenario <folder>
//   quorvel_staff_scenario <folder> --cloud wss://host:port/ --cloud-ca ca.pem --mail <the cloud's mail folder>
// (over a cloud, the mail's link is followed as a person's browser would)
#include "core/data/firebase/cloud_app_provider.h"
#include "core/data/firebase/cloud_backend.h"
#include "core/data/firebase/connection_status_provider.h"
#include "core/data/remote/cloud_address.h"
#include "core/data/remote/remote_cloud.h"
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
#include "features/auth/services/invite_service.h"
#include "features/auth/services/terms_acceptance.h"
#include "features/menu/providers/starter_menu_of_this_app.h"
#include "features/settings/data/staff_repository.h"
#include "features/settings/providers/staff_providers.h"
#include "support/kept_listeners.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSslCertificate>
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

void waitFor(const std::function<bool()>& done, const char* what) {
  QElapsedTimer waited;
  waited.start();
  while (!done()) {
    if (waited.elapsed() > 20'000) throw StateError(std::string("timed out waiting for ") + what);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
}

// One till: its own cloud client and provider container.
class Till {
 public:
  Till(std::shared_ptr<cloud::CloudApp> device, std::shared_ptr<ProcessState> process)
      : device_(std::move(device)),
        container_({processStateProvider.overrideWithValue(std::move(process)),
                    cloudAppProvider.overrideWithValue(device_), starterMenuSeedOfThisApp()}) {
    kept_.keep(connectionStatusProvider);
    kept_.keep(currentStandingProvider);
    kept_.keep(currentMemberProvider);
  }
  ~Till() {
    kept_.stop();
    container_.dispose();
  }
  ProviderContainer& container() { return container_; }
  testing::KeptListeners& listeners() { return kept_; }
  const std::shared_ptr<cloud::CloudApp>& device() const { return device_; }

  std::string standing() {
    waitFor([&] { return container_.read(currentStandingProvider).has_value(); }, "the member standing");
    return memberStandingName(*container_.read(currentStandingProvider));
  }
  void waitForStanding(const std::string& name) {
    waitFor([&] {
      const auto standing = container_.read(currentStandingProvider);
      return standing && memberStandingName(*standing) == name;
    }, "a standing");
  }
  void confirmEmail(const std::function<void(const std::string&)>& followMailLink, const std::string& email) {
    followMailLink(email);
    if (runTask(container_.read(emailVerificationProvider)->confirmIfVerified()))
      container_.read(signedInEmailConfirmedProvider.notifier())->markConfirmed();
  }

 private:
  std::shared_ptr<cloud::CloudApp> device_;
  ProviderContainer container_;
  testing::KeptListeners kept_{container_};
};

// The verification code of the latest mail to `email` in the embedded cloud's outbox, applied.
std::function<void(const std::string&)> confirmFromOutbox(std::shared_ptr<cloud::AccountStore> accounts) {
  return [accounts](const std::string& email) {
    std::string code;
    const auto outbox = accounts->outbox();
    for (auto mail = outbox.rbegin(); mail != outbox.rend() && code.empty(); ++mail)
      if (mail->kind == cloud::OutboxMail::Kind::verifyEmail && mail->to == email) code = mail->actionCode;
    if (code.empty()) throw StateError("no verification mail in the outbox");
    accounts->applyEmailVerification(code);
  };
}

// The link of the latest verification mail to `email` in the cloud's mail folder, followed over
// HTTPS. The mail is asked for by a request of its own, so it may land a moment after the
// registration.
std::function<void(const std::string&)> confirmFromMailFolder(QString folder, QList<QSslCertificate> authorities) {
  return [folder, authorities](const std::string& email) {
    QString link;
    const auto findLink = [&] {
      const QStringList files = QDir(folder).entryList({QStringLiteral("*verify-email*.txt")}, QDir::Files, QDir::Name);
      for (auto name = files.rbegin(); name != files.rend() && link.isEmpty(); ++name) {
        QFile file(QDir(folder).filePath(*name));
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QString text = QString::fromUtf8(file.readAll());
        if (!text.startsWith(QStringLiteral("To: ") + QString::fromStdString(email) + QLatin1Char('\n'))) continue;
        link = QRegularExpression(QStringLiteral("https://\\S+/verify\\?code=\\w+")).match(text).captured(0);
      }
      return !link.isEmpty();
    };
    waitFor(findLink, "the verification mail in the cloud's mail folder");
    QNetworkAccessManager network;
    QNetworkRequest request{QUrl(link)};
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setCaCertificates(authorities);
    request.setSslConfiguration(tls);
    QNetworkReply* reply = network.get(request);
    waitFor([reply] { return reply->isFinished(); }, "the mail link's page");
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString page = QString::fromUtf8(reply->readAll());
    reply->deleteLater();
    if (status != 200 || !page.contains(QStringLiteral("Your email is confirmed.")))
      throw StateError("the mail link answered " + std::to_string(status) + ": " + page.toStdString());
  };
}

// `connect` makes each till's connection; `followMailLink` confirms an address as its mail says.
// Both tills run in `process`, as the one program they are.
void run(const std::function<std::shared_ptr<cloud::CloudApp>()>& connect,
         const std::function<void(const std::string&)>& followMailLink, const std::shared_ptr<ProcessState>& process) {
  Till owner(connect(), process);
  Till staff(connect(), process);

  runTask(owner.container().read(authRepositoryProvider)->registerOwner(OwnerRegistration{
      .businessName = "Corner Cafe",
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
  owner.confirmEmail(followMailLink, kOwnerEmail);
  owner.waitForStanding("working");
  const std::string ownerUid = owner.device()->auth()->currentUser()->uid;
  owner.listeners().keep(membersProvider);

  const auto repository = owner.container().read(staffRepositoryProvider);
  const std::string joinCode = runTask(repository->generateJoinCode());
  const InviteModel invite = runTask(repository->createInvite(ownerUid, kStaffEmail, "Sam", builtinRoles().at(1)));
  std::cout << "join code: " << joinCode << std::endl;
  std::cout << "invite code: " << invite.inviteCode << std::endl;

  // The staff member types the codes as they were read out to them.
  const auto join = staff.container().read(staffJoinProvider);
  const auto business = runTask(join->lookupBusiness(" " + QString::fromStdString(joinCode).toLower().toStdString()));
  if (!business) throw StateError("the join code found no restaurant");
  const auto found = runTask(join->validateInvite(business->businessId, invite.inviteCode));
  if (!found) throw StateError("the invite did not validate");
  runTask(join->registerStaff("Sam", *found, kStaffPassword));
  std::cout << "joined " << business->businessName << ": " << staff.standing() << std::endl;
  staff.confirmEmail(followMailLink, kStaffEmail);
  staff.waitForStanding("awaitingApproval");
  std::cout << "after confirming the mail: " << staff.standing() << std::endl;

  const std::string staffUid = staff.device()->auth()->currentUser()->uid;
  std::optional<MemberModel> waiting;
  waitFor([&] {
    const auto listed = owner.container().read(membersProvider);
    if (const auto* members = listed.valueOrNull())
      for (const MemberModel& m : *members)
        if (m.uid == staffUid) waiting = m;
    return waiting.has_value();
  }, "the new member on the owner's list");
  runTask(repository->approve(*waiting));
  staff.waitForStanding("working");
  std::cout << "after approval: " << staff.standing() << std::endl;

  // A second person with the same codes: the invite made its one member.
  runTask(staff.container().read(authRepositoryProvider)->signOut());
  const auto again = runTask(join->lookupBusiness(joinCode));
  const auto second = again ? runTask(join->validateInvite(again->businessId, invite.inviteCode)) : std::nullopt;
  std::cout << "second join: " << (second ? "accepted" : InviteService::kInvalidInviteMessage) << std::endl;
}

}  // namespace
}  // namespace quorvel::scenario

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  QStringList arguments = QCoreApplication::arguments().mid(1);
  if (arguments.isEmpty() || arguments.size() % 2 != 1) {
    std::cerr << "usage: quorvel_staff_scenario <folder> [--cloud <address> --cloud-ca <pem> --mail <folder>]"
              << std::endl;
    return 2;
  }
  const QString folder = QDir(arguments.takeFirst()).absolutePath();
  QDir().mkpath(folder);
  // Nothing of the run lands in the home folder: the containers' process state has the run's folders.
  auto process = std::make_shared<quorvel::ProcessState>();
  process->part<quorvel::FolderRoots>() = quorvel::FolderRoots(folder + "/Documents", folder + "/Application Support");
  try {
    using namespace quorvel::cloud;
    const auto address = cloudAddressFrom(arguments, folder);
    if (address) {
      const qsizetype mail = arguments.indexOf(QStringLiteral("--mail"));
      if (mail < 0) throw quorvel::StateError("--mail is needed to read the cloud's mails");
      QList<QSslCertificate> authorities;
      if (!address->certificateAuthority.isEmpty())
        authorities = QSslCertificate::fromPath(address->certificateAuthority);
      quorvel::scenario::run(
          [&] {
            auto app = connectRemoteCloud(address->url, authorities);
            quorvel::scenario::waitFor([&] { return app->online(); }, "the cloud");
            return app;
          },
          quorvel::scenario::confirmFromMailFolder(arguments.at(mail + 1), authorities), process);
    } else {
      const auto backend = CloudBackend::openFile(folder + "/cloud.sqlite");
      quorvel::scenario::run([&] { return backend->connectDevice(); },
                             quorvel::scenario::confirmFromOutbox(backend->accounts()), process);
    }
  } catch (...) {
    std::cerr << "staff scenario failed: " << quorvel::errorText(std::current_exception()).toStdString() << std::endl;
    return 1;
  }
  return 0;
}

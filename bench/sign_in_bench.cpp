// "Sign In" on the sign-in page until the router shows the welcome page, beside the auth
// client's own sign-in on the same store, measured interleaved in one run: the page's share is
// its form, the account-record check and the router's move. The store is the till's own embedded
// one (its file in a fresh folder, its password hashing at full cost), as a till signs in
// against it. Target: at most 1.5x.
#include "core/data/firebase/auth_state_provider.h"
#include "core/data/firebase/cloud_app_provider.h"
#include "core/data/firebase/cloud_auth.h"
#include "core/data/firebase/cloud_backend.h"
#include "core/data/firebase/connection_status_provider.h"
#include "core/platform/folder_roots.h"
#include "support/temporary_folders.h"
#include "core/providers/known.h"
#include "core/providers/providers.h"
#include "core/routes/app_routes.h"
#include "features/auth/presentation/login_view_model.h"
#include "features/auth/providers/account_providers.h"
#include "features/auth/services/auth_repository.h"
#include "features/menu/providers/starter_menu_of_this_app.h"
#include "support/run_task.h"

#include "interleaved.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>

namespace {

using namespace quorvel;

void spinUntil(const std::function<bool()>& done) {
  QDeadlineTimer deadline(10000);
  while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication application(argc, argv);
  const quorvel::testing::TemporaryFolders folders;
  const auto backend = cloud::CloudBackend::openDefault(folders.applicationSupport());
  const auto device = backend->connectDevice();
  ProviderContainer container({processStateProvider.overrideWithValue(folders.state()),
                               cloudAppProvider.overrideWithValue(device), starterMenuSeedOfThisApp()});
  auto status = container.listen(connectionStatusProvider, [](const auto&) {});

  // One restaurant with its owner, registered the way the registration page does it.
  OwnerRegistration owner{.businessName = "Harbour Cafe", .countryCode = "CA", .countryName = "Canada",
                          .currencyCode = "CAD", .currencySymbol = "$", .displayName = "Olivia",
                          .email = "olivia@harbour.test", .password = "secret1", .provinceCode = "ON",
                          .provinceName = "Ontario", .taxRate = 0.13};
  testing::runTask(container.read(authRepositoryProvider)->registerOwner(owner));
  testing::runTask(device->auth()->signOut());

  AppRouter router;
  router.setFactsSource([&container] {
    RedirectFacts facts;
    const auto user = container.read(authStateProvider);
    if (factState(user) == FactState::known && user.value()) facts.uid = user.value()->uid;
    return facts;
  });
  auto following = container.listen(authStateProvider, [&router](const auto&) { router.refresh(); });
  router.goForced(QStringLiteral("/login"));

  LoginViewModel login;
  login.setContainer(&container);
  login.setRouter(&router);
  login.setToasts([](NotifyKind::Value, const QString& text) { std::fprintf(stderr, "toast: %s\n", qPrintable(text)); });
  login.setEmail(QStringLiteral("olivia@harbour.test"));
  login.setPassword(QStringLiteral("secret1"));

  auto signOut = [&] {
    testing::runTask(device->auth()->signOut());
    spinUntil([&] { return router.path() == QLatin1String("/login"); });
  };
  bench::interleave(
      "Signing in",
      {"auth client signInWithEmailAndPassword",
       [&] { testing::runTask(device->auth()->signInWithEmailAndPassword("olivia@harbour.test", "secret1")); }, signOut},
      {"\"Sign In\" to the welcome page",
       [&] {
         login.submit();
         spinUntil([&] { return router.path() == QLatin1String("/welcome") && !login.busy(); });
       },
       signOut},
      9, 3, 1.5);
  return bench::exitCode();
}

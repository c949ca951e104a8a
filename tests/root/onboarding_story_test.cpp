// A new owner on an empty till, through the window: register, open the mail's verify link,
// "I've Confirmed It", the welcome page, the workspace; sign out, reset the password through
// the mail, sign in with the new one. Each step is saved as a screenshot.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTcpSocket>
#include <gtest/gtest.h>

#include "core/config/app_startup.h"
#include "core/config/app_wrapper.h"
#include "run_quorvel.h"
#include "core/data/firebase/account_store.h"
#include "core/data/firebase/cloud_backend.h"
#include "core/config/firebase_bootstrap.h"
#include "core/data/firebase/till_mail.h"
#include "core/platform/folder_roots.h"
#include "support/temporary_folders.h"
#include "core/routes/app_routes.h"
#include "features/auth/presentation/account_standing_model.h"
#include "features/auth/presentation/login_view_model.h"
#include "features/auth/presentation/register_view_model.h"
#include "features/auth/providers/sign_out.h"
#include "features/menu/providers/starter_menu_of_this_app.h"
#include "shared/widgets/app_notify.h"
#include "support/layout_check.h"
#include "support/test_paths.h"

using namespace quorvel;

namespace {

// Handles events in slices of up to 10 ms until the condition holds or the time is up, and returns
// the condition's final value. With a condition that is always false it serves as a pause during
// which the interface keeps working.
bool waitFor(const std::function<bool()>& done, int millis = 10000) {
  QDeadlineTimer deadline(millis);
  while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return done();
}

// Searches depth first, an item before its children, and returns null when no item has the name.
QQuickItem* findNamedItem(QQuickItem* item, const QString& name) {
  if (!item) return nullptr;
  if (item->objectName() == name) return item;
  for (QQuickItem* child : item->childItems()) {
    if (QQuickItem* found = findNamedItem(child, name)) return found;
  }
  return nullptr;
}

// The view model of the first item of the visual tree that has one (items made by loaders
// are not the window's QObject children).
template <class T>
T* modelIn(QQuickItem* item) {
  if (!item) return nullptr;
  // Only direct children are asked, because the recursion below already visits the nested items.
  // The model nearest the top of the tree is therefore found first.
  if (T* model = item->findChild<T*>(QString(), Qt::FindDirectChildrenOnly)) return model;
  for (QQuickItem* child : item->childItems()) {
    if (T* model = modelIn<T>(child)) return model;
  }
  return nullptr;
}

// Takes the first match in tree order. The test waits for a page to show before it asks for that
// page's model.
template <class T>
T* visibleModel(QQuickWindow* window) {
  return modelIn<T>(window->contentItem());
}

// Opens a link of the mail server the way a browser on this computer would.
int openLink(const QString& url, const QByteArray& method = "GET", const QByteArray& form = {}) {
  const QUrl link(url);
  QTcpSocket socket;
  socket.connectToHost(link.host(), quint16(link.port()));
  QByteArray reply;
  bool done = false;
  QObject::connect(&socket, &QTcpSocket::connected, [&] {
    // The request is written by hand. Content-Length tells the server how much form data follows
    // the blank line; for a plain GET it is 0.
    socket.write(method + " " + link.path().toUtf8() + "?" + link.query().toUtf8() +
                 " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + QByteArray::number(form.size()) + "\r\n\r\n" + form);
  });
  QObject::connect(&socket, &QTcpSocket::readyRead, [&] { reply += socket.readAll(); });
  // The end of the reply is taken from the server closing the connection, not from a length in its
  // headers.
  QObject::connect(&socket, &QTcpSocket::disconnected, [&] { done = true; });
  waitFor([&] { return done; }, 5000);
  // "HTTP/1.1 " is 9 characters long, so the three after it are the status: "HTTP/1.1 200 OK"
  // gives 200. Without a reply the result is 0.
  return reply.mid(9, 3).toInt();
}

class OnboardingStory : public ::testing::Test {
 protected:
  void shot(const char* name) {
    QQuickWindow* window = qobject_cast<QQuickWindow*>(engine.rootObjects().value(0));
    // Pending events are handled first so that the picture shows the latest state.
    QCoreApplication::processEvents();
    quorvel::testing::saveRenderShot(window, QStringLiteral("story_%1.png").arg(QString::fromUtf8(name)));
  }
  // False both when no item has the name and when the item is hidden. It needs the root window,
  // which the test checks before the first call.
  bool showing(const char* name) {
    QQuickWindow* window = qobject_cast<QQuickWindow*>(engine.rootObjects().value(0));
    QQuickItem* item = findNamedItem(window->contentItem(), QString::fromUtf8(name));
    return item && item->isVisible();
  }
  // Returns an empty string while there is no mail, no readable file or no link in it, so callers
  // can poll it. The file whose name sorts last counts as the newest.
  QString newestMailLink() {
    const QDir folder(QDir(roots.documents()).filePath(QStringLiteral("Quorvel Mail")));
    const QStringList files = folder.entryList(QDir::Files, QDir::Name);
    if (files.isEmpty()) return {};
    QFile file(folder.filePath(files.last()));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QRegularExpression(QStringLiteral("http://127\\.0\\.0\\.1:\\d+/\\S+")).match(QString::fromUtf8(file.readAll())).captured(0);
  }

  // The order matters. The mail object takes the backend's accounts and the documents folder, so
  // both must be built before it; the engine comes last and is destroyed first, while what the app
  // uses still exists.
  quorvel::testing::TemporaryFolders roots;
  std::shared_ptr<cloud::CloudBackend> backend = cloud::CloudBackend::inMemory();
  cloud::TillMail mail{backend->accounts(), roots.documents()};
  std::shared_ptr<cloud::CloudApp> device = backend->connectDevice();
  QQmlApplicationEngine engine;
};

TEST_F(OnboardingStory, RegisterConfirmWelcomeThenResetAndSignIn) {
  // The last argument hands the app the device already connected to the in-memory backend, so the
  // app and the mail object work on the same accounts.
  StartupSteps steps = cloud::cloudStartupSteps(
      roots.state(), [](std::exception_ptr, const std::string&, const std::string&, bool) {},
      [app = device](const CloudProjectOptions&) { return app; });
  // This step is left empty, so the story runs without a crash sink.
  steps.installCrashSink = {};
  steps.options = [] { return CloudProjectOptions{.projectId = "till-story"}; };
  steps.appOverrides.push_back(starterMenuSeedOfThisApp());
  runQuorvel(engine, std::move(steps));
  QQuickWindow* window = qobject_cast<QQuickWindow*>(engine.rootObjects().value(0));
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(waitFor([&] { return showing("loginScreen"); }));
  shot("01_sign_in");

  // Register.
  appRouter().navigate(QStringLiteral("/register"));
  ASSERT_TRUE(waitFor([&] { return showing("registerScreen"); }));
  auto* registration = visibleModel<RegisterViewModel>(window);
  ASSERT_NE(registration, nullptr);
  registration->setBusinessName(QStringLiteral("Harbour Cafe"));
  registration->setDisplayName(QStringLiteral("Olivia"));
  registration->setEmail(QStringLiteral("olivia@harbour.test"));
  registration->setPassword(QStringLiteral("secret1"));
  registration->setConfirmation(QStringLiteral("secret1"));
  registration->setAccepted(true);
  // The country is chosen before the province, which is looked up in the list this registration
  // then offers. Searching by name keeps the test independent of the lists' order.
  registration->chooseCountry(int(RegisterViewModel::countryNames().indexOf(QStringLiteral("Canada"))));
  registration->chooseProvince(int(registration->provinceNames().indexOf(QStringLiteral("Ontario"))));
  ASSERT_TRUE(registration->reviewDetails());
  // A pause of 300 ms, so that the review page has time to settle before its picture is taken.
  waitFor([] { return false; }, 300);
  shot("02_register_review");
  registration->confirmAndCreate();

  // The new owner's address is unconfirmed: the standing page asks for the mail's link.
  ASSERT_TRUE(waitFor([&] { return showing("standingGate"); }, 20000)) << appRouter().locationText().toStdString();
  shot("03_confirm_email");
  auto* standing = visibleModel<AccountStandingModel>(window);
  ASSERT_NE(standing, nullptr);
  standing->resend();
  // Both are needed: the mail's file has to exist, and the page has to have finished its request
  // before it is asked to confirm.
  ASSERT_TRUE(waitFor([&] { return !newestMailLink().isEmpty() && !standing->busy(); }));
  const QString verify = newestMailLink();
  ASSERT_TRUE(verify.contains(QStringLiteral("/verify?code="))) << verify.toStdString();
  // Opening the link confirms the address on the server's side. The page learns of it only from
  // the confirm call that follows.
  EXPECT_EQ(openLink(verify), 200);
  standing->confirm();
  ASSERT_TRUE(waitFor([&] { return !showing("standingGate"); }, 20000));
  shot("04_after_confirming");
  // The gate going away isn't enough; the story also has to arrive at the workspace.
  ASSERT_TRUE(waitFor([&] { return appRouter().path() == QLatin1String("/dashboard"); }, 20000))
      << appRouter().locationText().toStdString();
  waitFor([] { return false; }, 500);
  shot("05_workspace");

  // Sign out, reset the password through the mail, sign in with the new one.
  ASSERT_TRUE(waitFor([&] { return engine.findChild<AppStartup*>() != nullptr; }));
  auto* startup = engine.findChild<AppStartup*>();
  ProviderContainer* container = startup->wrapper()->container();
  ASSERT_NE(container, nullptr);
  auto signingOut = startup->wrapper()->runSignOut(container->read(signOutProvider), AppNotifier());
  // The sign-out has to finish and the sign-in page has to be back. Either one alone could come
  // first.
  ASSERT_TRUE(waitFor([&] { return signingOut.isReady() && showing("loginScreen"); }, 20000));
  auto* login = visibleModel<LoginViewModel>(window);
  ASSERT_NE(login, nullptr);
  // Switches the form from signing in to resetting, so the submit below asks for a mail and needs
  // no password.
  login->flipMode();
  // The spaces around the address are deliberate: they must be ignored, or the account wouldn't be
  // found and no reset mail would come.
  login->setEmail(QStringLiteral(" olivia@harbour.test "));
  ASSERT_TRUE(login->submit());
  ASSERT_TRUE(waitFor([&] { return !login->busy(); }));
  shot("06_reset_sent");
  const QString reset = newestMailLink();
  // The earlier verify mail lies in the same folder, so the path shows that the newest mail is
  // really the reset.
  ASSERT_TRUE(reset.contains(QStringLiteral("/reset?code="))) << reset.toStdString();
  EXPECT_EQ(openLink(reset), 200);
  // The 5 is the length of "code=". What follows is taken to the end of the link, so the code has
  // to be its last parameter.
  const QString code = reset.mid(reset.indexOf(QStringLiteral("code=")) + 5);
  // Opening the link only showed that the page exists; this post of the form is what changes the
  // password.
  EXPECT_EQ(openLink(QStringLiteral("http://127.0.0.1:%1/reset").arg(mail.port()), "POST",
                     "code=" + code.toUtf8() + "&password=fresh-pass&confirmation=fresh-pass"),
            200);
  // The form isn't switched back by hand: once the reset mail is sent, submit has to mean signing
  // in again.
  login->setPassword(QStringLiteral("secret1"));
  // A true result only says that the form was accepted. Whether the password was right is known
  // once the model is no longer busy.
  ASSERT_TRUE(login->submit());
  ASSERT_TRUE(waitFor([&] { return !login->busy(); }));
  EXPECT_TRUE(showing("loginScreen")) << "the old password no longer signs in";
  login->setPassword(QStringLiteral("fresh-pass"));
  ASSERT_TRUE(login->submit());
  ASSERT_TRUE(waitFor([&] { return appRouter().path() == QLatin1String("/dashboard"); }, 20000))
      << appRouter().locationText().toStdString();
  waitFor([] { return false; }, 500);
  shot("07_signed_in_again");

  // Signed out again, so the workspace's sales work ends with the container.
  container = startup->wrapper()->container();
  auto leaving = startup->wrapper()->runSignOut(container->read(signOutProvider), AppNotifier());
  ASSERT_TRUE(waitFor([&] { return leaving.isReady() && showing("loginScreen"); }, 20000));
}

}  // namespace

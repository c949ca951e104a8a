// A restaurant's first night on one till, through its window, on an empty machine: the owner
// registers and confirms the mail from the till's own mail folder, reaches the dashboard, and
// runs the till.
#include "story_support.h"
#include "till_process.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorvel::e2e {
namespace {

// The owner's registration up to the dashboard, through the sign-in screen.
void registerOwner(TillProcess& till, const QString& email) {
  till.step(QStringLiteral("sign-in screen"));
  till.see(QStringLiteral("Sign In"), 60000);
  till.shot(QStringLiteral("sign_in"));

  till.step(QStringLiteral("registration form"));
  till.tap(QStringLiteral("registerLink"));
  till.type(QStringLiteral("businessNameInput"), QStringLiteral("Harbour Cafe"));
  till.tap(QStringLiteral("countryPicker"));
  till.tapText(QStringLiteral("United Kingdom"));
  till.see(QStringLiteral("\u00A3"));
  till.type(QStringLiteral("displayNameInput"), QStringLiteral("Olivia"));
  till.type(QStringLiteral("registerEmailInput"), email);
  till.type(QStringLiteral("registerPasswordInput"), QStringLiteral("harbour-secret"));
  till.type(QStringLiteral("confirmationInput"), QStringLiteral("harbour-secret"));
  till.tap(QStringLiteral("acceptanceBox"));
  till.shot(QStringLiteral("register_form"));
  till.tap(QStringLiteral("registerAction"));

  till.step(QStringLiteral("review of the details"));
  till.see(QStringLiteral("Confirm your details"));
  till.see(QStringLiteral("Harbour Cafe"));
  till.shot(QStringLiteral("register_review"));
  till.tap(QStringLiteral("confirmCreateAction"));

  till.step(QStringLiteral("confirming the e-mail"));
  till.see(QStringLiteral("I've Confirmed It"), 60000);
  till.shot(QStringLiteral("confirm_email"));
}

// Opens the newest verification link the till mailed and says it is done.
void confirmMail(TillProcess& till) {
  QString link = mailLink(till.folder(), QStringLiteral("/verify?"), 5000);
  if (link.isEmpty()) {
    till.tap(QStringLiteral("standingResend"));
    link = mailLink(till.folder(), QStringLiteral("/verify?"));
  }
  if (link.isEmpty()) throw StoryFailure("no verification mail reached the till's mail folder");
  if (openLink(link) != 200) throw StoryFailure("the verification link did not open: " + link.toStdString());
  till.tap(QStringLiteral("standingConfirmed"));
}

class OwnerStory : public ::testing::Test {
 protected:
  QTemporaryDir folder;
};

TEST_F(OwnerStory, RegistersConfirmsTheMailAndReachesTheDashboard) {
  TillProcess till(QStringLiteral("owner"), folder.filePath(QStringLiteral("till")));
  registerOwner(till, QStringLiteral("olivia@harbour.test"));
  confirmMail(till);
  till.step(QStringLiteral("store hours"));
  till.see(QStringLiteral("Set your store hours"), 60000);
  // Open every day from noon to midnight.
  for (int day = 1; day <= 7; ++day) {
    till.tap(QStringLiteral("dayOpen%1").arg(day));
    till.tap(QStringLiteral("opens%1").arg(day));
    till.see(QStringLiteral("OPENS AT"));
    till.tapText(QStringLiteral("OK"));
    till.tap(QStringLiteral("closes%1").arg(day));
    till.see(QStringLiteral("CLOSES AT"));
    till.tapText(QStringLiteral("AM"));
    till.tapText(QStringLiteral("OK"));
  }
  till.shot(QStringLiteral("store_hours"));
  till.tapText(QStringLiteral("Save"));
  till.see(QStringLiteral("Cancel"));
  till.shot(QStringLiteral("store_hours_confirm"));
  till.tapText(QStringLiteral("Save"));
  till.step(QStringLiteral("sales records notice"));
  till.see(QStringLiteral("Your sales records"), 60000);
  till.shot(QStringLiteral("records_notice"));
  till.tapText(QStringLiteral("I Understand and Accept"));
  till.step(QStringLiteral("dashboard"));
  till.see(QStringLiteral("Dashboard"), 60000);
  till.shot(QStringLiteral("dashboard"));
  till.quit();
  EXPECT_TRUE(till.warnings().isEmpty());
}

}  // namespace
}  // namespace quorvel::e2e

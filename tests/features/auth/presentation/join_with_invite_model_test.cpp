// The join page's decisions: both steps' messages, the look-ups with their texts, the joining
// and its failure, and a page that has gone while a look-up ran.
#include "core/errors/exceptions.h"
#include "core/providers/providers.h"
#include "features/auth/presentation/join_with_invite_model.h"
#include "features/auth/providers/account_providers.h"
#include "staff_join_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// Runs the event loop for a fixed 30 ms, in slices of at most 5 ms, and does not stop early when
// the work is done. An answer that takes longer than that would still count as pending in the
// checks that follow.
void settleJoin() {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < 30) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The test framework builds a new fixture for each test, so the fake's call list and the model's
// step never carry over.
class JoinWithInviteTest : public ::testing::Test {
 protected:
  void SetUp() override { model_->setContainer(&container_); }

  // Through the codes step with the given codes; the error line after it.
  QString check(const QString& business, const QString& invite) {
    model_->setBusinessCode(business);
    model_->setInviteCode(invite);
    EXPECT_TRUE(model_->submitCodes());
    EXPECT_TRUE(model_->busy());
    settleJoin();
    EXPECT_FALSE(model_->busy());
    return model_->error();
  }

  std::shared_ptr<testing::FakeStaffJoin> join_ = std::make_shared<testing::FakeStaffJoin>();
  // The lambda holds its own shared pointer to the same fake, so failures set through join_ reach
  // the model. The container is declared before the model and is therefore destroyed after it,
  // which keeps the address given in SetUp valid.
  ProviderContainer container_{{staffJoinProvider.overrideWith(
      [join = join_](Ref&) -> std::shared_ptr<StaffJoin> { return join; })}};
  // Held by pointer so that a test can destroy the model while a look-up is pending.
  std::unique_ptr<JoinWithInviteModel> model_ = std::make_unique<JoinWithInviteModel>();
};

TEST_F(JoinWithInviteTest, TheCodesStepLooksBothCodesUpTrimmedAndUpperCased) {
  EXPECT_EQ(model_->businessCodeError(), "Enter the business code.");
  EXPECT_EQ(model_->inviteCodeError(), "Enter the invite code.");
  model_->setBusinessCode(QStringLiteral("   "));
  EXPECT_FALSE(model_->submitCodes()) << "blank codes look nothing up";
  EXPECT_TRUE(join_->calls.empty());

  const struct {
    const char* business;
    const char* invite;
    const char* error;
  } rows[] = {
      {"QRV-NONE-1234", "ABCD2345", "Business code not found. Check and try again."},
      {"QRV-SPIC-1234", "ZZZZ2345", "Invite code is invalid or has expired."},
  };
  // Both rows use one model: a failed look-up leaves it on step 0, ready to submit again.
  for (const auto& row : rows) EXPECT_EQ(check(row.business, row.invite), row.error) << row.business;
  EXPECT_EQ(model_->step(), 0);
  model_->setInviteCode(QStringLiteral("x"));
  EXPECT_EQ(model_->error(), "") << "typing clears the error line";

  // Drops the calls made by the rows above, since the next comparison is of the whole list, order
  // included.
  join_->calls.clear();
  EXPECT_EQ(check(QStringLiteral(" qrv-spic-1234 "), QStringLiteral(" abcd2345 ")), "");
  EXPECT_EQ(join_->calls, (std::vector<std::string>{"lookup:QRV-SPIC-1234", "validate:biz|ABCD2345"}));
  EXPECT_EQ(model_->step(), 1);
  EXPECT_EQ(model_->businessName(), "Spice House");
  EXPECT_EQ(model_->inviteEmail(), "sam@example.com");
  EXPECT_EQ(model_->inviteRole(), "Shift lead");
  EXPECT_EQ(model_->name(), "Sam Jones") << "the invite's name, trimmed";

  // Back and forward again: the codes stay, the name is filled again from the invite.
  model_->setName(QStringLiteral("Sammy"));
  model_->goBack();
  EXPECT_EQ(model_->step(), 0);
  EXPECT_EQ(model_->inviteEmail(), "");
  // The field keeps the text as typed, spaces and lower case too; only the look-up gets the tidied
  // code.
  EXPECT_EQ(model_->businessCode(), " qrv-spic-1234 ");
  EXPECT_EQ(check(model_->businessCode(), model_->inviteCode()), "");
  EXPECT_EQ(model_->name(), "Sam Jones");

  model_->goBack();
  join_->lookupFailure = std::make_exception_ptr(FriendlyMessageException("No internet connection. Check your network and try again."));
  EXPECT_EQ(check(model_->businessCode(), model_->inviteCode()), "No internet connection. Check your network and try again.");
  // Only the friendly exception's own text is shown; for another exception, "boom" gives way to a
  // general line.
  join_->lookupFailure = std::make_exception_ptr(std::runtime_error("boom"));
  EXPECT_EQ(check(model_->businessCode(), model_->inviteCode()), "Something went wrong. Try again.");
}

TEST_F(JoinWithInviteTest, ThePasswordStepChecksEveryBoxBeforeJoining) {
  check(QStringLiteral("QRV-SPIC-1234"), QStringLiteral("ABCD2345"));
  ASSERT_EQ(model_->step(), 1);
  // Row one has two empty passwords, which count as matching. Row two sits on the limits: 61
  // characters is one too many, six are enough, and "secreT" differs only in case. Row three
  // leaves valid entries for the steps below.
  const struct {
    QString name;
    QString password;
    QString confirmation;
    bool ticked;
    const char* nameError;
    const char* passwordError;
    const char* confirmationError;
    const char* privacyError;
  } rows[] = {
      {"", "", "", false, "Enter a name", "Use at least 6 characters.", "", "Tick the box to continue."},
      {QString(61, u'x'), "secret", "secreT", true, "Use 60 characters or fewer", "", "Passwords do not match.", ""},
      {"Sam", "secret", "secret", true, "", "", "", ""},
  };
  for (const auto& row : rows) {
    model_->setName(row.name);
    model_->setPassword(row.password);
    model_->setConfirmation(row.confirmation);
    model_->setPrivacyTicked(row.ticked);
    EXPECT_EQ(model_->nameError(), row.nameError) << row.name.toStdString();
    EXPECT_EQ(model_->passwordError(), row.passwordError) << row.name.toStdString();
    EXPECT_EQ(model_->confirmationError(), row.confirmationError) << row.name.toStdString();
    EXPECT_EQ(model_->privacyError(), row.privacyError) << row.name.toStdString();
  }
  // Everything else is valid here, so the missing tick alone causes the refusal.
  model_->setPrivacyTicked(false);
  EXPECT_FALSE(model_->submitRegistration()) << "unticked registers nothing";
  model_->setPrivacyTicked(true);

  join_->registerFailure = std::make_exception_ptr(std::runtime_error("boom"));
  model_->setName(QStringLiteral("  Sam  "));
  ASSERT_TRUE(model_->submitRegistration());
  settleJoin();
  EXPECT_EQ(model_->error(), "Couldn't create the account. Check your codes and try again.");
  EXPECT_FALSE(model_->busy());
  EXPECT_EQ(model_->step(), 1) << "every entry kept";
  EXPECT_EQ(model_->password(), "secret");
  // Setting the same value again is not an edit, so the error line stays.
  model_->setPassword(QStringLiteral("secret"));
  EXPECT_EQ(model_->error(), "Couldn't create the account. Check your codes and try again.") << "unchanged text";
  model_->setConfirmation(QStringLiteral("secret "));
  EXPECT_EQ(model_->error(), "") << "an edit clears the line";
  // The passwords must match again or the next submit would be refused.
  model_->setConfirmation(QStringLiteral("secret"));

  join_->registerFailure = nullptr;
  ASSERT_TRUE(model_->submitRegistration());
  settleJoin();
  // Earlier calls are still in the list, so only the last is compared; "  Sam  " is sent as "Sam".
  EXPECT_EQ(join_->calls.back(), "register:Sam|ABCD2345|secret");
  EXPECT_TRUE(model_->busy()) << "joined: the router takes the person on";
}

TEST_F(JoinWithInviteTest, APageThatHasGoneIsNotTouched) {
  // check() is not used because it would let the look-ups finish before the model is destroyed.
  model_->setBusinessCode(QStringLiteral("QRV-SPIC-1234"));
  model_->setInviteCode(QStringLiteral("ABCD2345"));
  ASSERT_TRUE(model_->submitCodes());
  model_.reset();
  settleJoin();
  EXPECT_EQ(join_->calls.size(), 1u) << "the invite is not looked up for a page that has gone";
}

}  // namespace
}  // namespace quorvel

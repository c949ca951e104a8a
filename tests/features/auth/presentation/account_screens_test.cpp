// The view models of the pages before the workspace: sign-in, registration, account standing,
// terms and welcome, driven through fake account services, fake toasts and virtual time.
#include "account_screens_fixture.h"
#include "core/data/business/business_scope.h"
#include "core/data/business/signed_in_user.h"
#include "core/data/firebase/till_mail_provider.h"
#include "core/data/firestore/recording_crash_sink.h"
#include "core/errors/error_messages.h"
#include "core/errors/error_types.h"
#include "core/errors/exceptions.h"
#include "core/platform/clock.h"
#include "core/providers/providers.h"
#include "core/routes/app_routes.h"
#include "features/auth/models/member_standing.h"
#include "features/auth/presentation/account_standing_model.h"
#include "features/auth/presentation/legal_sentence.h"
#include "features/auth/presentation/login_view_model.h"
#include "features/auth/presentation/register_view_model.h"
#include "features/auth/presentation/terms_update_model.h"
#include "features/auth/presentation/welcome_model.h"
#include "features/auth/providers/identity_providers.h"
#include "features/auth/services/auth_repository.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::FakeAccounts;
using testing::RecordedToasts;
using testing::settleScreens;

// Drives the view models of the pages before the workspace without loading QML. FakeAccounts
// records the calls and decides how they end, RecordedToasts collects the messages, and
// makeContainer() puts the fake services in through a provider override. A test usually sets a
// failure or holds the calls, starts a step, checks the busy state, then releases and runs
// settleScreens() before it checks the outcome. The hold and the failure must be set before the
// step starts, because the fake passes them on at the call. The welcome tests add virtual time and
// a stream of user documents.
class AccountScreens : public ::testing::Test {
 protected:
  std::unique_ptr<ProviderContainer> makeContainer(std::vector<ProviderOverride> more = {}) {
    // The actions point at the accounts member and hold no copy of it. A test can therefore assign
    // a new FakeAccounts between rows, and calls still land in the object that it checks.
    more.push_back(accountActionsProvider.overrideWith([this](Ref&) { return accounts.actions(); }));
    return std::make_unique<ProviderContainer>(std::move(more));
  }
  FakeAccounts accounts;
  RecordedToasts toasts;
};

// ---- Sign-in ----

struct LoginCase {
  const char* name;
  const char* email;
  const char* password;
  bool reset = false;
  std::exception_ptr failure = nullptr;
  bool accepted = true;                    // submit() went ahead
  std::vector<std::string> calls = {};
  QStringList toasts = {};
  // Whether reset mode is still on afterwards: a sent link returns to sign-in, while a failed one
  // stays for another try.
  bool resettingAfter = false;
};

TEST_F(AccountScreens, SignInAndResetTable) {
  const std::string noRestaurant = AuthRepository::kNoRestaurantMessage;
  // Rows with accepted false expect neither a call nor a toast, because the form's check stops
  // them before the service is asked. The kind of error picks the text: a known code has its own
  // line, a FriendlyMessageException is shown word for word, and another exception gives the
  // general line for the current mode.
  const LoginCase cases[] = {
      {"trimmed e-mail, password as typed", "  olivia@example.com  ", " secret ", false, nullptr, true,
       {"signIn:olivia@example.com| secret "}},
      {"five characters refused before any request", "olivia@example.com", "12345", false, nullptr, false},
      {"no at sign refused", "olivia.example.com", "secret1", false, nullptr, false},
      {"wrong password", "olivia@example.com", "secret1", false,
       std::make_exception_ptr(AuthException("invalid-credential", "")), true, {"signIn:olivia@example.com|secret1"},
       {"Incorrect email or password."}},
      {"no restaurant for the login", "sam@example.com", "secret1", false,
       std::make_exception_ptr(FriendlyMessageException(noRestaurant)), true, {"signIn:sam@example.com|secret1"},
       {QString::fromStdString(noRestaurant)}},
      {"unexpected failure", "olivia@example.com", "secret1", false, std::make_exception_ptr(std::runtime_error("x")),
       true, {"signIn:olivia@example.com|secret1"}, {"Couldn't sign in. Try again."}},
      {"reset skips the password and trims", " ghost@example.com ", "", true, nullptr, true, {"reset:ghost@example.com"},
       {"If an account uses this email, a reset link has been sent."}},
      {"reset failure keeps reset mode", "olivia@example.com", "", true, std::make_exception_ptr(std::runtime_error("x")),
       true, {"reset:olivia@example.com"}, {"Couldn't send the reset link. Try again."}, true},
  };
  for (const LoginCase& c : cases) {
    // Replacing the fake has to come before the failure is set, since the assignment clears every
    // field, recorded calls included.
    accounts = FakeAccounts{};
    accounts.failure = c.failure;
    toasts = RecordedToasts{};
    auto container = makeContainer();
    LoginViewModel login;
    login.setContainer(container.get());
    login.setToasts(toasts.sink());
    if (c.reset) login.flipMode();
    login.setEmail(QString::fromUtf8(c.email));
    login.setPassword(QString::fromUtf8(c.password));
    EXPECT_EQ(login.submit(), c.accepted) << c.name;
    settleScreens();
    EXPECT_EQ(accounts.calls, c.calls) << c.name;
    EXPECT_EQ(toasts.texts(), c.toasts) << c.name;
    EXPECT_FALSE(login.busy()) << c.name;
    EXPECT_EQ(login.resetting(), c.resettingAfter) << c.name;
    EXPECT_EQ(login.password(), QString::fromUtf8(c.password)) << c.name << ": typed values kept";
  }
}

TEST_F(AccountScreens, SignInFormRulesAndModes) {
  LoginViewModel login;
  login.setPassword(QStringLiteral("12345"));
  // The messages need neither a container nor a submit. The untouched email is already invalid,
  // and 12345 is one character short of six.
  EXPECT_EQ(login.emailError(), QStringLiteral("Enter a valid email"));
  EXPECT_EQ(login.passwordError(), QStringLiteral("Use at least 6 characters"));
  EXPECT_EQ(login.mainLabel(), QStringLiteral("Sign In"));
  EXPECT_EQ(login.modeLinkLabel(), QStringLiteral("Forgot Password?"));
  EXPECT_EQ(login.passwordToggleIcon(), QStringLiteral("visibility"));
  login.togglePasswordHidden();
  EXPECT_EQ(login.passwordToggleIcon(), QStringLiteral("visibility_off"));
  login.flipMode();
  EXPECT_EQ(login.passwordError(), QString()) << "reset mode does not check the password";
  EXPECT_EQ(login.mainLabel(), QStringLiteral("Send Reset Link"));
  EXPECT_EQ(login.modeLinkLabel(), QStringLiteral("Back to Sign In"));
  EXPECT_EQ(login.password(), QStringLiteral("12345")) << "flipping keeps what was typed";
}

TEST_F(AccountScreens, BusyWhileSigningInAndClosedScreenShowsNothing) {
  auto container = makeContainer();
  accounts.holdCalls();
  // A failure is used because it would show a toast if the model were still there. A success shows
  // none even on an open page, so it would prove nothing here.
  accounts.failure = std::make_exception_ptr(AuthException("invalid-credential", ""));
  auto login = std::make_unique<LoginViewModel>();
  login->setContainer(container.get());
  login->setToasts(toasts.sink());
  login->setEmail(QStringLiteral("olivia@example.com"));
  login->setPassword(QStringLiteral("secret1"));
  ASSERT_TRUE(login->submit());
  EXPECT_TRUE(login->busy());
  EXPECT_EQ(login->busyMessage(), QStringLiteral("Signing in..."));
  EXPECT_FALSE(login->submit()) << "one step at a time";
  login->flipMode();
  EXPECT_FALSE(login->resetting()) << "the mode link is locked while busy";
  // The model is destroyed while its call is still waiting. When release() lets the call fail, the
  // late result must neither reach the destroyed model nor show a toast.
  login.reset();
  accounts.release();
  settleScreens();
  EXPECT_TRUE(toasts.shown.empty());
}

// ---- Registration ----

int indexOf(const QStringList& names, const char* name) { return int(names.indexOf(QString::fromUtf8(name))); }

// Every entry passes, so a test can spoil just one. The spaces matter: the names and the email are
// trimmed when sent, but the password keeps its own, so " pass1 " counts as seven characters and
// the confirmation must repeat it exactly. The country is chosen before the province, whose list
// depends on it.
void fillValid(RegisterViewModel& form) {
  form.setBusinessName(QStringLiteral("  Corner Cafe "));
  form.setDisplayName(QStringLiteral(" Olivia "));
  form.setEmail(QStringLiteral(" olivia@example.com "));
  form.setPassword(QStringLiteral(" pass1 "));
  form.setConfirmation(QStringLiteral(" pass1 "));
  form.setAccepted(true);
  form.chooseCountry(indexOf(RegisterViewModel::countryNames(), "Canada"));
  form.chooseProvince(indexOf(form.provinceNames(), "Ontario"));
}

TEST_F(AccountScreens, RegistrationFieldMessages) {
  struct Case {
    const char* name;
    std::function<void(RegisterViewModel&)> change;
    // Reads the one message that the row is about, so a row can't pass on another field's error.
    std::function<QString(const RegisterViewModel&)> message;
    const char* expected;
  };
  // Each row spoils an otherwise valid form. An index of -1 clears a choice, and the confirmation
  // row differs from the password by one trailing space, which shows that the two are compared
  // untrimmed.
  const Case cases[] = {
      {"blank restaurant", [](RegisterViewModel& f) { f.setBusinessName(QStringLiteral("   ")); },
       [](const RegisterViewModel& f) { return f.businessNameError(); }, "Enter your restaurant name"},
      {"long restaurant", [](RegisterViewModel& f) { f.setBusinessName(QString(121, QLatin1Char('a'))); },
       [](const RegisterViewModel& f) { return f.businessNameError(); }, "Use 120 characters or fewer"},
      {"no country", [](RegisterViewModel& f) { f.chooseCountry(-1); },
       [](const RegisterViewModel& f) { return f.countryError(); }, "Select a country"},
      {"no province", [](RegisterViewModel& f) { f.chooseProvince(-1); },
       [](const RegisterViewModel& f) { return f.provinceError(); }, "Select a province"},
      {"blank name", [](RegisterViewModel& f) { f.setDisplayName(QString()); },
       [](const RegisterViewModel& f) { return f.displayNameError(); }, "Enter a name"},
      {"long name", [](RegisterViewModel& f) { f.setDisplayName(QString(61, QLatin1Char('a'))); },
       [](const RegisterViewModel& f) { return f.displayNameError(); }, "Use 60 characters or fewer"},
      {"no at sign", [](RegisterViewModel& f) { f.setEmail(QStringLiteral("olivia")); },
       [](const RegisterViewModel& f) { return f.emailError(); }, "Enter a valid email"},
      {"five characters", [](RegisterViewModel& f) {
         // Both entries change together, so the length is the only thing wrong and no mismatch
         // comes into it.
         f.setPassword(QStringLiteral("12345"));
         f.setConfirmation(QStringLiteral("12345"));
       }, [](const RegisterViewModel& f) { return f.passwordError(); }, "Use at least 6 characters"},
      {"trailing space differs", [](RegisterViewModel& f) { f.setConfirmation(QStringLiteral(" pass1  ")); },
       [](const RegisterViewModel& f) { return f.confirmationError(); }, "Passwords do not match"},
      {"unticked", [](RegisterViewModel& f) { f.setAccepted(false); },
       [](const RegisterViewModel& f) { return f.acceptError(); }, "Tick the box to continue."},
  };
  {
    // Guards the table: if fillValid() no longer passed, the rows below could be refused for a
    // reason other than their own.
    RegisterViewModel valid;
    fillValid(valid);
    EXPECT_TRUE(valid.reviewDetails()) << "every check passes";
    EXPECT_TRUE(valid.review());
  }
  for (const Case& c : cases) {
    RegisterViewModel form;
    fillValid(form);
    c.change(form);
    EXPECT_EQ(c.message(form), QString::fromUtf8(c.expected)) << c.name;
    // A refused form must also stay out of the review step, from which confirmAndCreate() is
    // called.
    EXPECT_FALSE(form.reviewDetails()) << c.name;
    EXPECT_FALSE(form.review()) << c.name;
  }
  RegisterViewModel anyAt;
  anyAt.setEmail(QStringLiteral("@"));
  EXPECT_EQ(anyAt.emailError(), QString()) << "an at sign anywhere passes here";
}

TEST_F(AccountScreens, RegistrationPlaceAndTax) {
  RegisterViewModel form;
  // With nothing chosen there is no currency or tax to show and no province list to pick from.
  EXPECT_FALSE(form.localeShown());
  EXPECT_FALSE(form.hasProvinces());
  form.chooseCountry(indexOf(RegisterViewModel::countryNames(), "United States"));
  // The country decides the word, "State" here and "Province" for Canada below, and the error
  // message uses the same word in lower case.
  EXPECT_EQ(form.provinceLabel(), QStringLiteral("State"));
  EXPECT_EQ(form.provinceError(), QStringLiteral("Select a state"));
  EXPECT_TRUE(form.localeShown());
  EXPECT_EQ(form.taxLine(), QString()) << "currency alone until a state is chosen";
  form.chooseProvince(indexOf(form.provinceNames(), "Alaska"));
  // A state without tax says so in words, while a state not yet chosen leaves the line empty. The
  // two must stay apart, or an unfinished choice would read as tax-free.
  EXPECT_EQ(form.taxLine(), QStringLiteral("Tax: No tax"));
  form.chooseProvince(indexOf(form.provinceNames(), "California"));
  EXPECT_EQ(form.taxLine(), QStringLiteral("Tax: 7.25%"));

  // California is still chosen at this point. Its index would mean another place, or none, in
  // Canada's list, so the change of country has to clear it.
  form.chooseCountry(indexOf(RegisterViewModel::countryNames(), "Canada"));
  EXPECT_EQ(form.provinceIndex(), -1) << "a new country clears the province";
  EXPECT_EQ(form.taxLine(), QString());
  EXPECT_EQ(form.provinceLabel(), QStringLiteral("Province"));
  EXPECT_EQ(form.provinceError(), QStringLiteral("Select a province"));
  EXPECT_FALSE(form.provinceNames().contains(QStringLiteral("California")));
  form.chooseProvince(indexOf(form.provinceNames(), "Quebec"));
  EXPECT_EQ(form.taxLine(), QStringLiteral("Tax: 14.975%"));
  EXPECT_EQ(form.currencyLine(), QStringLiteral("Currency: CAD ($)"));

  // No rate gives no label at all, while zero and below read "No tax". Other rates are fractions
  // shown as percentages without trailing zeros: 0.13 becomes 13% and 0.14975 becomes 14.975%, so
  // rounding to two decimals would fail.
  const std::pair<std::optional<double>, std::optional<const char*>> labels[] = {
      {std::nullopt, std::nullopt}, {0.0, "No tax"}, {-0.1, "No tax"}, {0.05, "5%"},
      {0.0725, "7.25%"},           {0.14975, "14.975%"}, {0.13, "13%"}, {0.2, "20%"}};
  for (const auto& [rate, label] : labels) {
    const auto text = RegisterViewModel::taxLabel(rate);
    EXPECT_EQ(text.has_value(), label.has_value());
    // Both sides are tested before they are read. A mismatch has already been reported by the line
    // above, and reading an empty optional would be undefined.
    if (text && label) {
      EXPECT_EQ(*text, QString::fromUtf8(*label));
    }
  }
}

TEST_F(AccountScreens, RegistrationReviewAndSubmit) {
  auto container = makeContainer();
  RegisterViewModel form;
  form.setContainer(container.get());
  form.setToasts(toasts.sink());
  fillValid(form);
  ASSERT_TRUE(form.reviewDetails());
  QStringList rows;
  // Joining label and value lets one comparison cover the wording, the order and the trimming of
  // the rows.
  for (const RegisterReviewRow& row : form.reviewRows()->rows()) rows << row.label + QStringLiteral("=") + row.value;
  EXPECT_EQ(rows, (QStringList{"Restaurant=Corner Cafe", "Location=Ontario, Canada", "Currency=CAD ($)", "Tax rate=13%",
                               "Your name=Olivia", "Email=olivia@example.com"}));
  form.editDetails();
  EXPECT_FALSE(form.review());
  EXPECT_EQ(form.provinceNames().at(form.provinceIndex()), QStringLiteral("Ontario")) << "entries kept";
  ASSERT_TRUE(form.reviewDetails());

  accounts.failure = std::make_exception_ptr(CloudException("unavailable", ""));
  // Held, so that the busy state can be seen between the start of the attempt and its failure.
  accounts.holdCalls();
  form.confirmAndCreate();
  EXPECT_TRUE(form.busy());
  accounts.release();
  settleScreens();
  EXPECT_FALSE(form.busy());
  EXPECT_TRUE(form.supportShown());
  EXPECT_TRUE(form.review()) << "the review step stays";
  EXPECT_EQ(toasts.texts(), QStringList{"No internet connection. Check your network and try again."});
  ASSERT_EQ(accounts.registrations.size(), 1u);
  // This is what reached the service: names and email trimmed, the password with its spaces, the
  // places as codes, and the tax as the fraction 0.13, where the review row showed 13%.
  const OwnerRegistration& sent = accounts.registrations[0];
  EXPECT_EQ(sent.businessName, "Corner Cafe");
  EXPECT_EQ(sent.displayName, "Olivia");
  EXPECT_EQ(sent.email, "olivia@example.com");
  EXPECT_EQ(sent.password, " pass1 ");
  EXPECT_EQ(sent.countryCode, "CA");
  EXPECT_EQ(sent.provinceCode, std::optional<std::string>("ON"));
  EXPECT_DOUBLE_EQ(sent.taxRate, 0.13);

  accounts.failure = nullptr;
  // The earlier hold stays open once released. Without a new one this attempt would not wait, and
  // the check on the support line could no longer look at an attempt in progress.
  accounts.holdCalls();
  form.confirmAndCreate();
  EXPECT_FALSE(form.supportShown()) << "a new attempt hides the support line";
  accounts.release();
  settleScreens();
  EXPECT_FALSE(form.busy());
  // The one toast is left over from the failed first attempt.
  EXPECT_EQ(toasts.shown.size(), 1u) << "success shows nothing here";
}

TEST_F(AccountScreens, RegistrationFailureTexts) {
  // A null text marks the code whose wording comes from friendlyError(). Cloud errors are told
  // apart by code, with separate lines for a refused write, a lost connection and other failures,
  // while an unknown sign-in code and an unrelated exception each get a general line.
  const std::pair<std::exception_ptr, const char*> cases[] = {
      {std::make_exception_ptr(AuthException("email-already-in-use", "")), nullptr},
      {std::make_exception_ptr(AuthException("some-new-code", "")), "Couldn't register. Try again."},
      {std::make_exception_ptr(CloudException("permission-denied", "")), "Restaurant setup was blocked. Try again."},
      {std::make_exception_ptr(CloudException("unavailable", "")), "No internet connection. Check your network and try again."},
      {std::make_exception_ptr(CloudException("aborted", "")), "Restaurant setup failed. Try again."},
      {std::make_exception_ptr(FriendlyMessageException(AuthRepository::kUnconfirmedSetUpMessage)),
       AuthRepository::kUnconfirmedSetUpMessage},
      {std::make_exception_ptr(std::runtime_error("boom")), "Something went wrong. Try again."},
  };
  for (const auto& [error, text] : cases) {
    const QString shown = RegisterViewModel::failureText(error);
    if (text) {
      EXPECT_EQ(shown, QString::fromUtf8(text));
    } else {
      // The text is compared with what friendlyError() gives, not with copied words. The second
      // check is needed because an unknown code would return the fallback passed in here, and the
      // first check would still hold.
      EXPECT_EQ(shown, friendlyError(error, QStringLiteral("Couldn't register. Try again.")));
      EXPECT_NE(shown, QStringLiteral("Couldn't register. Try again."));
    }
  }
}

TEST_F(AccountScreens, AcceptanceSentences) {
  const std::pair<LegalSentence, const char*> cases[] = {
      {LegalSentence::ownerRegistration,
       "I'm signing up for a business. I agree to the [Terms of Service] and have read the [Privacy Notice]."},
      {LegalSentence::privacyOnly, "I have read the [Privacy Notice]."},
      {LegalSentence::ownerAcceptedBefore, "I agree to the updated [Terms of Service] and have read the [Privacy Notice]."},
      {LegalSentence::ownerFirstTime,
       "I'm using Quorvel for a business. I agree to the [Terms of Service] and have read the [Privacy Notice]."},
  };
  for (const auto& [sentence, expected] : cases) {
    QString joined;
    for (const LegalSentencePart& part : legalSentenceParts(sentence)) {
      // Brackets mark the linked parts, so the expected text shows the words and also where each
      // link begins and ends.
      joined += part.linked ? QStringLiteral("[") + part.text + QStringLiteral("]") : part.text;
    }
    EXPECT_EQ(joined, QString::fromUtf8(expected));
  }
  // Every linked piece opens the same page; the words are escaped.
  EXPECT_EQ(legalSentenceText({{QStringLiteral("a<b"), false}, {QStringLiteral("T&C"), true}}),
            QStringLiteral("a&lt;b<a href=\"/legal\"><b>T&amp;C</b></a>"));
}

// ---- Account standing ----

TEST_F(AccountScreens, StandingCards) {
  struct Case {
    MemberStanding standing;
    const char* icon;
    const char* title;
    const char* message;
    bool confirmation;
  };
  // The working standing has no card of its own and falls back to the one for people not on the
  // staff. The unfinished set-up is left out because entering it starts a service call, and these
  // models have no container. Only the unverified card offers a confirmation.
  const Case cases[] = {
      {MemberStanding::unverified, "mark_email_unread", "Confirm your email",
       "We sent a link to olivia@example.com. Open it, then tap \"I've Confirmed It\". If it isn't there, check your spam folder.",
       true},
      {MemberStanding::awaitingApproval, "hourglass", "Waiting for approval",
       "Your email is confirmed. Ask the owner to approve you on their Staff page.", false},
      {MemberStanding::inactive, "person_off", "Your account is turned off",
       "The owner has turned your account off. Ask them to turn it back on.", false},
      {MemberStanding::notOnStaff, "person_off", "Not on the staff list", "Ask the owner to invite you again.", false},
      {MemberStanding::working, "person_off", "Not on the staff list", "Ask the owner to invite you again.", false},
  };
  for (const Case& c : cases) {
    AccountStandingModel model;
    // Properties come first and componentComplete() last, the order in which QML builds an
    // element.
    model.setEmail(QStringLiteral("olivia@example.com"));
    model.setStanding(int(c.standing));
    model.componentComplete();
    EXPECT_EQ(model.icon(), QString::fromUtf8(c.icon)) << c.title;
    EXPECT_EQ(model.title(), QString::fromUtf8(c.title));
    EXPECT_EQ(model.message(), QString::fromUtf8(c.message));
    EXPECT_EQ(model.offersConfirmation(), c.confirmation) << c.title;
    EXPECT_FALSE(model.showsSpinner()) << c.title;
    EXPECT_FALSE(model.offersTryAgain()) << c.title;
  }
}

TEST_F(AccountScreens, StandingSaysWhereATillWithoutARelayKeepsTheMail) {
  for (const bool files : {true, false}) {
    auto container = makeContainer({tillKeepsMailAsFilesProvider.overrideWithValue(files)});
    AccountStandingModel model;
    model.setContainer(container.get());
    model.setEmail(QStringLiteral("olivia@example.com"));
    model.setStanding(int(MemberStanding::unverified));
    model.componentComplete();
    EXPECT_TRUE(model.message().startsWith(QStringLiteral("We sent a link to olivia@example.com.")));
    // One switch picks the ending of the message. Mail kept as files names the folder and drops
    // the spam hint, and mail that is sent does the reverse, so exactly one of the two hints may
    // appear.
    EXPECT_EQ(model.message().contains(QStringLiteral("Documents \u203a Quorvel Mail")), files)
        << model.message().toStdString();
    EXPECT_EQ(model.message().contains(QStringLiteral("spam folder")), !files);
  }
}

TEST_F(AccountScreens, StandingFinishesSetUpOnceOnEntering) {
  testing::ScopedRecordingSink sink;
  auto container = makeContainer({currentBusinessIdProvider.overrideWithValue(std::string("uid_owner"))});
  AccountStandingModel model;
  model.setContainer(container.get());
  model.setToasts(toasts.sink());
  model.setStanding(int(MemberStanding::unverified));
  model.componentComplete();
  // Completing the element on another standing must start nothing. Only entering the unfinished
  // set-up does.
  EXPECT_TRUE(accounts.calls.empty());

  accounts.failure = std::make_exception_ptr(std::runtime_error("offline"));
  accounts.holdCalls();
  model.setStanding(int(MemberStanding::setUpUnfinished));
  EXPECT_TRUE(model.showsSpinner());
  EXPECT_EQ(model.message(), QStringLiteral("Creating restaurant..."));
  // Set again while the first call is still waiting, when a second start would mean creating the
  // restaurant twice.
  model.setStanding(int(MemberStanding::setUpUnfinished));
  accounts.release();
  settleScreens();
  EXPECT_EQ(accounts.calls, std::vector<std::string>{"finish:uid_owner"}) << "staying on the standing starts nothing";
  EXPECT_EQ(model.message(), QStringLiteral("Couldn't create the restaurant. Try again."));
  EXPECT_TRUE(model.offersTryAgain());
  EXPECT_FALSE(model.showsSpinner());
  // Besides the text on the card, the error goes to the crash sink under this context, once for
  // the one failed call.
  EXPECT_EQ(sink.contexts(), std::vector<QString>{QStringLiteral("finish owner registration")});
  EXPECT_TRUE(toasts.shown.empty()) << "the set-up failure shows on the card only";

  accounts.failure = nullptr;
  accounts.holdCalls();
  // A retry goes by its own method, because setting the same standing again has been shown to
  // start nothing.
  model.tryAgain();
  EXPECT_EQ(model.message(), QStringLiteral("Creating restaurant..."));
  EXPECT_FALSE(model.offersTryAgain());
  EXPECT_FALSE(model.busy()) << "the set-up leaves Sign Out usable";
  accounts.release();
  settleScreens();
  EXPECT_EQ(accounts.calls.size(), 2u);

  // A page that opens on the set-up standing starts at once.
  AccountStandingModel opened;
  opened.setContainer(container.get());
  opened.setStanding(int(MemberStanding::setUpUnfinished));
  // Starting from setStanding() would make the result depend on the order in which QML sets the
  // properties, so a new element holds back until it is complete.
  EXPECT_EQ(accounts.calls.size(), 2u) << "waits for the element to be complete";
  opened.componentComplete();
  EXPECT_EQ(accounts.calls.size(), 3u);
  accounts.release();
  settleScreens();
}

TEST_F(AccountScreens, StandingResendAndConfirm) {
  testing::ScopedRecordingSink sink;
  struct Case {
    const char* name;
    bool resend;
    std::exception_ptr failure;
    bool confirmed;
    // Null means that no toast may appear, as when the confirmation succeeds.
    const char* toast;
    bool markedConfirmed;
  };
  // Each action has its own failure text, and an email that is simply not confirmed yet is told
  // apart from a check that failed.
  const Case cases[] = {
      {"resend", true, nullptr, false, "Sent. Check olivia@example.com.", false},
      {"resend fails", true, std::make_exception_ptr(std::runtime_error("x")), false,
       "Couldn't send the email. Try again in a minute.", false},
      {"not confirmed yet", false, nullptr, false, "Not confirmed yet. Open the link in the email, then try again.", false},
      {"check fails shows only its toast", false, std::make_exception_ptr(std::runtime_error("x")), false,
       "Couldn't check your email. Check your network and try again.", false},
      {"confirmed", false, nullptr, true, nullptr, true},
  };
  for (const Case& c : cases) {
    accounts = FakeAccounts{};
    accounts.failure = c.failure;
    accounts.confirmed = c.confirmed;
    accounts.holdCalls();
    toasts = RecordedToasts{};
    // The login's own verified reader is fixed at false. If signedInEmailConfirmedProvider reads
    // true at the end, that can only come from the model marking the email after a successful
    // check.
    auto container = makeContainer(
        {signedInUidProvider.overrideWithValue(std::optional<std::string>("uid_owner")),
         emailVerifiedReaderProvider.overrideWithValue(std::function<bool()>([] { return false; }))});
    AccountStandingModel model;
    model.setContainer(container.get());
    model.setToasts(toasts.sink());
    model.setEmail(QStringLiteral("olivia@example.com"));
    model.setStanding(int(MemberStanding::unverified));
    model.componentComplete();
    c.resend ? model.resend() : model.confirm();
    EXPECT_TRUE(model.busy()) << c.name << ": every action, Sign Out included, is locked";
    // Both actions are tried while the first call waits. The count of one shows that they are
    // ignored, and the toasts checked at the end show that they weren't queued for later either.
    model.resend();
    model.confirm();
    EXPECT_EQ(accounts.calls.size(), 1u) << c.name;
    accounts.release();
    settleScreens();
    EXPECT_FALSE(model.busy()) << c.name;
    EXPECT_EQ(toasts.texts(), c.toast ? QStringList{QString::fromUtf8(c.toast)} : QStringList{}) << c.name;
    EXPECT_EQ(container->read(signedInEmailConfirmedProvider), c.markedConfirmed) << c.name;
  }
}

// ---- Terms ----

TEST_F(AccountScreens, TermsVariantsAndOwnerFlag) {
  struct Case {
    const char* name;
    const char* uid;
    std::optional<std::string> terms;
    std::optional<std::string> privacy;
    const char* title;
    const char* reading;
    const char* call;
  };
  // The owner is recognised by a uid equal to the document's businessId, so uid_staff counts as
  // staff. For an owner the stored terms version picks the title: an old one says that the Terms
  // have changed, a missing one asks for a first acceptance. Staff are asked about privacy alone,
  // even though their document holds a terms version as well.
  const Case cases[] = {
      {"owner who accepted before", "uid_owner", "2020-01-01", "2020-01-01", "The Terms have changed", "Read the Terms",
       "accept:owner"},
      {"owner with privacy only", "uid_owner", std::nullopt, "2020-01-01", "Accept Quorvel's Terms", "Read the Terms",
       "accept:owner"},
      {"staff", "uid_staff", "2020-01-01", "2020-01-01", "Read the Privacy Notice", "Read It", "accept:staff"},
  };
  for (const Case& c : cases) {
    accounts = FakeAccounts{};
    AuthUserModel doc;
    doc.uid = c.uid;
    doc.email = "someone@example.com";
    doc.businessId = "uid_owner";
    doc.acceptedTermsVersion = c.terms;
    doc.acceptedPrivacyVersion = c.privacy;
    auto container = makeContainer({currentUserDocProvider.overrideWith(
        [doc](Ref) { return Stream<MaybeUserDoc>::value(MaybeUserDoc(doc)); })});
    TermsUpdateModel terms;
    terms.setToasts(toasts.sink());
    terms.useContainer(container.get());
    // The document arrives through a stream, so the event loop has to run before the title and
    // label can follow from it.
    settleScreens();
    EXPECT_EQ(terms.title(), QString::fromUtf8(c.title)) << c.name;
    EXPECT_EQ(terms.readingLabel(), QString::fromUtf8(c.reading)) << c.name;
    // The attempt without the tick comes first, so the single call checked at the end of the row
    // must belong to the ticked one.
    terms.accept();
    EXPECT_TRUE(accounts.calls.empty()) << c.name << ": nothing saved without the tick";
    EXPECT_EQ(terms.tickError(), QStringLiteral("Tick the box to continue."));
    terms.setTicked(true);
    accounts.holdCalls();
    terms.accept();
    EXPECT_TRUE(terms.busy());
    // Unticking during the save has to be ignored. Otherwise the page could show no acceptance
    // while one was being stored.
    terms.setTicked(false);
    EXPECT_TRUE(terms.ticked()) << "the box is locked while busy";
    accounts.release();
    settleScreens();
    EXPECT_EQ(accounts.calls, std::vector<std::string>{c.call}) << c.name;
  }
}

TEST_F(AccountScreens, TermsSaveFailureKeepsTheTick) {
  testing::ScopedRecordingSink sink;
  accounts.failure = std::make_exception_ptr(std::runtime_error("x"));
  auto container = makeContainer({currentUserDocProvider.overrideWith(
      [](Ref) { return Stream<MaybeUserDoc>::value(std::nullopt); })});
  TermsUpdateModel terms;
  terms.setToasts(toasts.sink());
  terms.useContainer(container.get());
  terms.setTicked(true);
  terms.accept();
  settleScreens();
  EXPECT_EQ(accounts.calls, std::vector<std::string>{"accept:staff"}) << "no document: not the owner";
  EXPECT_EQ(toasts.texts(), QStringList{"Couldn't save. Check your network and try again."});
  // The tick survives the failure and the page is free again, so the user can try once more
  // without starting over.
  EXPECT_TRUE(terms.ticked());
  EXPECT_FALSE(terms.busy());
}

// ---- Welcome ----

class WelcomeHandoff : public AccountScreens {
 protected:
  void SetUp() override {
    router.setFactsSource([] { return RedirectFacts{.uid = "uid_owner"}; });
    // The router starts on the welcome page, and the tests read its location afterwards to see
    // whether the hand-off moved it.
    router.goForced(QStringLiteral("/welcome"));
  }
  std::unique_ptr<ProviderContainer> containerWith(std::string businessId) {
    // The document stream belongs to the test, so a model hears of a document or an error exactly
    // when the test adds one.
    return makeContainer({currentUserDocProvider.overrideWith([this](Ref) { return docs.stream(); }),
                          currentBusinessIdProvider.overrideWithValue(std::move(businessId))});
  }
  static AuthUserModel ownerDoc() {
    AuthUserModel doc;
    doc.uid = "uid_owner";
    doc.email = "olivia@example.com";
    doc.businessId = "uid_owner";
    return doc;
  }
  // The hand-off delay runs on this virtual time and passes only through advance().
  // settleScreens() measures real time, so it can deliver events without bringing the hand-off
  // nearer.
  ScopedVirtualClock clock;
  AppRouter router;
  // A broadcast stream, since the problem table lets several containers listen to it in turn. The
  // tests add their events after useContainer(), once the model is listening.
  StreamController<MaybeUserDoc> docs = StreamController<MaybeUserDoc>::broadcast();
};

TEST_F(WelcomeHandoff, AfterSevenHundredMillisecondsOnce) {
  auto container = containerWith("uid_owner");
  WelcomeModel welcome;
  welcome.setRouter(&router);
  welcome.useContainer(container.get());
  docs.add(ownerDoc());
  settleScreens();
  EXPECT_TRUE(welcome.handoffScheduled());
  EXPECT_EQ(welcome.problem(), 0);
  // 699 ms and then 1 ms meet the 700 ms delay exactly. The location must not change after the
  // first step and must change after the second. If the document added in between restarted the
  // delay, that last millisecond would not be enough.
  clock->advance(std::chrono::milliseconds(699));
  EXPECT_EQ(router.locationText(), QStringLiteral("/welcome"));
  docs.add(ownerDoc());  // a later change neither schedules again nor cancels
  settleScreens();
  clock->advance(std::chrono::milliseconds(1));
  EXPECT_EQ(router.locationText(), WelcomeModel::dashboardLocation);
  // The hand-off does more than change the location: it also clears the router's pending welcome.
  EXPECT_FALSE(router.redirectState().welcomePending);
  // The user moves on by hand. A second hand-off during the next five seconds would pull them back
  // to the dashboard.
  router.goForced(QStringLiteral("/settings"));
  clock->advance(std::chrono::seconds(5));
  EXPECT_EQ(router.locationText(), QStringLiteral("/settings")) << "handed off once";
}

TEST_F(WelcomeHandoff, WaitsOrShowsTheProblem) {
  struct Case {
    const char* name;
    const char* businessId;
    std::function<void(StreamController<MaybeUserDoc>&)> feed;
    // 0 stands for no problem, 1 for a missing user document and 2 for a document that failed to
    // load.
    int problem;
  };
  // An empty restaurant id beside a loaded document is a wait and not a problem: no error is shown
  // and no hand-off is scheduled.
  const Case cases[] = {
      {"no user document", "", [](auto& d) { d.add(std::nullopt); }, 1},
      {"no restaurant id yet", "", [](auto& d) { d.add(ownerDoc()); }, 0},
      {"document failed", "uid_owner",
       [](auto& d) { d.addError(CaughtError{std::make_exception_ptr(CloudException("unavailable", "")), {}}); }, 2},
  };
  for (const Case& c : cases) {
    auto container = containerWith(c.businessId);
    WelcomeModel welcome;
    welcome.setRouter(&router);
    welcome.useContainer(container.get());
    c.feed(docs);
    settleScreens();
    // Two seconds is well past the 700 ms delay, so a hand-off scheduled by mistake would have
    // moved the router by now.
    clock->advance(std::chrono::seconds(2));
    EXPECT_EQ(welcome.problem(), c.problem) << c.name;
    EXPECT_FALSE(welcome.handoffScheduled()) << c.name;
    EXPECT_EQ(router.locationText(), QStringLiteral("/welcome")) << c.name;
    if (c.problem == 2) {
      EXPECT_FALSE(welcome.errorText().isEmpty());
      docs.add(ownerDoc());  // loads later: the hand-off is scheduled then
      settleScreens();
      // The hand-off is scheduled but doesn't run, because the clock isn't advanced again before
      // the model goes out of scope.
      EXPECT_TRUE(welcome.handoffScheduled()) << c.name;
    }
  }
}

TEST_F(WelcomeHandoff, LeavingWithinTheDelayMakesItDoNothing) {
  auto container = containerWith("uid_owner");
  auto welcome = std::make_unique<WelcomeModel>();
  welcome->setRouter(&router);
  welcome->useContainer(container.get());
  docs.add(ownerDoc());
  settleScreens();
  // The model is destroyed after the hand-off was scheduled. One second takes the clock past the
  // 700 ms, so a timer that outlived its model would move the router or reach a destroyed object.
  welcome.reset();
  clock->advance(std::chrono::seconds(1));
  EXPECT_EQ(router.locationText(), QStringLiteral("/welcome"));
}

}  // namespace
}  // namespace quorvel

/*
 * Drives till windows and a cloud server's database through the steps the cloud stories share. The
 * window steps are taps, typing and waits on a till process, while the fixture's methods read the
 * outbox and write the account table directly, standing in for opening the mail. The order
 * matters: register, confirm the address, then continue on the till. A staff member needs the
 * invite's codes first and the owner's approval last. Failed checks in the steps throw
 * StoryFailure.
 */
#include "cloud_story_support.h"

#include "story_support.h"
#include "till_process.h"

#include "core/data/postgres/postgres_account_records.h"

#include <QDeadlineTimer>
#include <QFile>

namespace quorvel::e2e {

// The base class has to run first, since the settings and the file path used here come from it. If
// it skipped or failed fatally, there is nothing to rewrite.
void CloudStory::SetUp() {
  CloudServerProcessTest::SetUp();
  if (IsSkipped() || HasFatalFailure()) return;
  // The cloud's own message limit: a till's menu and floor documents are larger than the small
  // one the server tests use.
  cloudserver::Json config = configJson_;
  // Erased from a copy, so configJson_ still holds the small limit. The file on disk is truncated
  // and written anew, and QFile closes it when SetUp returns, before a story starts the server.
  config.erase("maxMessageBytes");
  QFile file(config_);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(QByteArray::fromStdString(config.dump(2)));
}

QStringList CloudStory::cloudArguments(quint16 port) const {
  return {QStringLiteral("--cloud"), QStringLiteral("wss://127.0.0.1:%1/").arg(port), QStringLiteral("--cloud-ca"),
          folder_.filePath(QStringLiteral("cert.pem"))};
}

std::string CloudStory::database() const { return configJson_["database"].get<std::string>(); }

// The outbox is read before the deadline is looked at, so even a wait of 0 ms checks once. After
// that it is read about every 200 ms, and the call can overrun by one pause and one read.
bool CloudStory::verificationMailSent(const std::string& email, int ms) {
  cloud::PostgresAccountRecords records(database());
  QDeadlineTimer deadline(ms);
  do {
    for (const cloud::OutboxMail& mail : records.outbox())
      if (mail.kind == cloud::OutboxMail::Kind::verifyEmail && mail.to == email) return true;
    pause(200);
  } while (!deadline.hasExpired());
  return false;
}

// The record is read, changed in one field and put back whole, so the account must already exist.
// Call this after registration; an unknown address throws rather than creating an account.
void CloudStory::confirmAddress(const std::string& email) {
  cloud::PostgresAccountRecords records(database());
  auto account = records.accountByEmail(email);
  if (!account) throw StoryFailure("no account for " + email + " in the cloud");
  account->emailVerified = true;
  records.putAccount(*account);
}

void CloudStory::registerAndOpen(TillProcess& owner) {
  registerOwner(owner, QString::fromUtf8(kOwnerEmail));
  // The mail is awaited before the address is confirmed, because confirming writes to the table
  // directly and would hide a mail that was never queued.
  if (!verificationMailSent(kOwnerEmail, 20000))
    throw StoryFailure("the owner's verification mail never reached the outbox");
  confirmAddress(kOwnerEmail);
  owner.tap(QStringLiteral("standingConfirmed"));
  openTheRestaurant(owner);
  owner.shot(QStringLiteral("dashboard"));
}

Invite inviteStaff(TillProcess& owner, const QString& name, const QString& email) {
  owner.step(QStringLiteral("Staff tab"));
  owner.tapText(QStringLiteral("Settings"));
  owner.tapText(QStringLiteral("Business"));
  // A new restaurant has its join code from the start.
  owner.see(QStringLiteral("QRV-HC-"));
  owner.shot(QStringLiteral("staff_tab"));
  // Read before the invite is made, so the code the invite shows later can be compared with the
  // one on the tab.
  const QString shownJoinCode = owner.read(QStringLiteral("joinCodeText"));
  if (owner.truncated(QStringLiteral("joinCodeText"))) throw StoryFailure("the join code is cut short on the Staff tab");

  owner.step(QStringLiteral("invite"));
  owner.tapText(QStringLiteral("Invite"));
  owner.see(QStringLiteral("Invite Employee"));
  owner.type(QStringLiteral("inviteNameInput"), name);
  owner.type(QStringLiteral("inviteEmailInput"), email);
  owner.shot(QStringLiteral("invite_form"));
  owner.tapText(QStringLiteral("Generate Invite"));
  owner.see(QStringLiteral("Invite Created"));
  // Braced initialisation runs left to right in the order of Invite's fields: join code, then
  // invite code. Swapping the reads would swap the codes without a compile error.
  const Invite invite{owner.read(QStringLiteral("joinCodeTileValue")), owner.read(QStringLiteral("inviteCodeTileValue"))};
  owner.shot(QStringLiteral("invite_codes"));
  if (!invite.joinCode.startsWith(QStringLiteral("QRV-HC-")) || invite.joinCode != shownJoinCode)
    throw StoryFailure("the invite's join code " + invite.joinCode.toStdString() + " is not the Staff tab's " +
                       shownJoinCode.toStdString());
  if (invite.inviteCode.size() != 8)
    throw StoryFailure("the invite code " + invite.inviteCode.toStdString() + " is not 8 characters");
  owner.tapText(QStringLiteral("Done"));
  return invite;
}

void joinWithInvite(TillProcess& staff, const Invite& invite, const QString& password) {
  staff.step(QStringLiteral("join screen"));
  staff.see(QStringLiteral("Sign In"), 60000);
  staff.tapText(QStringLiteral("Join with an Invite"));
  // Typed as they were read out: in lower case.
  staff.type(QStringLiteral("businessCodeInput"), invite.joinCode.toLower());
  staff.type(QStringLiteral("inviteCodeInput"), invite.inviteCode);
  staff.shot(QStringLiteral("join_codes"));
  // The narrow size is only for the picture; the window goes back to 1280 before the next tap.
  staff.size(599, 720);
  staff.shot(QStringLiteral("join_codes_narrow"));
  staff.size(1280, 720);
  staff.tap(QStringLiteral("continueAction"));
  staff.step(QStringLiteral("joining Harbour Cafe"));
  staff.see(QStringLiteral("Harbour Cafe"));
  staff.type(QStringLiteral("passwordInput"), password);
  staff.type(QStringLiteral("confirmationInput"), password);
  staff.tap(QStringLiteral("acceptanceBox"));
  staff.shot(QStringLiteral("join_account"));
  staff.tap(QStringLiteral("createAccountAction"));
  staff.step(QStringLiteral("confirming the e-mail"));
  staff.see(QStringLiteral("I've Confirmed It"), 60000);
  staff.shot(QStringLiteral("confirm_email"));
}

void approveAndOpenNewDevice(TillProcess& owner, TillProcess& staff, const QString& name, const QString& email,
                             const QString& password) {
  // The member's address must be confirmed in the cloud before this tap, between joinWithInvite
  // and this call; otherwise the wait for approval isn't reached.
  staff.tap(QStringLiteral("standingConfirmed"));
  staff.step(QStringLiteral("waiting for approval"));
  staff.see(QStringLiteral("Waiting for approval"), 60000);
  staff.shot(QStringLiteral("waiting_for_approval"));
  staff.size(599, 720);
  staff.shot(QStringLiteral("waiting_for_approval_narrow"));
  staff.size(1280, 720);

  owner.step(QStringLiteral("approval"));
  owner.see(name);
  owner.shot(QStringLiteral("member_waiting"));
  owner.size(599, 720);
  owner.shot(QStringLiteral("member_waiting_narrow"));
  owner.size(1280, 720);
  owner.tap(QStringLiteral("memberMenu"));
  // The first Approve comes from the member's menu and leads to a question naming the member.
  // Waiting for that question keeps the second tap from landing before it is up.
  owner.tapText(QStringLiteral("Approve"));
  owner.see(QStringLiteral("Approve %1?").arg(name));
  owner.tapText(QStringLiteral("Approve"));

  // Approved, the member is let in as far as this device's sales records notice, which only
  // the owner may accept: the owner signs in on that till to accept it, then the member again.
  staff.step(QStringLiteral("sales records notice of the new device"));
  staff.see(QStringLiteral("Orders can't be taken until the owner accepts this notice on this device."), 60000);
  staff.shot(QStringLiteral("records_notice"));
  owner.shot(QStringLiteral("member_approved"));
  // At the notice the member is signed in but not in the workspace, so the sign out is the plain
  // one. After the owner accepts, the till is in the workspace and the way out leads through
  // Settings.
  signOut(staff);
  signIn(staff, QString::fromUtf8(kOwnerEmail), QString::fromUtf8(kOwnerPassword));
  staff.step(QStringLiteral("the owner accepts the notice on the new device"));
  staff.tapText(QStringLiteral("I Understand and Accept"));
  staff.see(QStringLiteral("Cash in to start taking orders."), 60000);
  signOut(staff, true);
  signIn(staff, email, password);
  staff.step(QStringLiteral("workspace"));
  staff.see(QStringLiteral("Cash in to start taking orders."), 60000);
  staff.shot(QStringLiteral("workspace"));
}

void signOut(TillProcess& till, bool fromWorkspace) {
  till.step(QStringLiteral("signing out"));
  if (fromWorkspace) {
    till.tapText(QStringLiteral("Settings"));
    till.tapText(QStringLiteral("General"));
  }
  // Sign Out is tapped twice: once to ask, once to answer the question. Seeing Sign In again means
  // a following signIn can start at once.
  till.tapText(QStringLiteral("Sign Out"));
  till.see(QStringLiteral("Sign out of this device?"));
  till.tapText(QStringLiteral("Sign Out"));
  till.see(QStringLiteral("Sign In"), 60000);
}

void signIn(TillProcess& till, const QString& email, const QString& password) {
  till.step(QStringLiteral("signing in as ") + email);
  till.type(QStringLiteral("emailInput"), email);
  till.type(QStringLiteral("passwordInput"), password);
  till.tap(QStringLiteral("loginMainAction"));
  // Waits only for the login page to go, not for a particular page after it, because a sign in may
  // end at a notice or in the workspace. Callers wait for the page they expect.
  till.gone(QStringLiteral("Don't have an account?"), 60000);
}

}  // namespace quorvel::e2e

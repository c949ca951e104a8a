#pragma once

// What the stories over a quorvel-cloud share: the server on a private PostgreSQL, the owner
// registered on it, a member of staff invited by the owner who joins on a second till and is
// approved, and signing in and out.

#include "server_process_fixture.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <string>

namespace quorvel::e2e {

class TillProcess;

inline constexpr const char* kOwnerEmail = "olivia@harbour.test";
inline constexpr const char* kOwnerPassword = "harbour-secret";

// A cloud server test whose server takes messages as large as a till's menu and floor documents.
class CloudStory : public cloudserver::CloudServerProcessTest {
 protected:
  void SetUp() override;

  // The app's arguments for the cloud on `port`.
  QStringList cloudArguments(quint16 port) const;
  std::string database() const;
  // Whether the cloud's outbox holds a verification mail to `email`, waiting up to `ms`.
  bool verificationMailSent(const std::string& email, int ms);
  // The cloud sends no mail without a relay, and its outbox keeps no link: the address is
  // confirmed in the accounts' table, as opening the mail's link would.
  void confirmAddress(const std::string& email);

  // The owner (kOwnerEmail) registers on `owner`, confirms the address and opens the restaurant:
  // on the dashboard.
  void registerAndOpen(TillProcess& owner);

  QTemporaryDir tills;
};

// The codes an invite gives.
struct Invite {
  QString joinCode;
  QString inviteCode;
};

// The owner invites `name` at `email` from the Staff tab; the codes the invite shows. Ends on the
// Staff tab.
Invite inviteStaff(TillProcess& owner, const QString& name, const QString& email);

// On a fresh till: joins with the invite's codes (typed in lower case, as read out), makes the
// account with `password` and waits for the confirmation page.
void joinWithInvite(TillProcess& staff, const Invite& invite, const QString& password);

// On the Staff tab: approves `name`, who waits on the staff till; the staff till reaches its
// sales records notice, which the owner accepts there before the member signs in again. Ends
// with the member on the staff till's dashboard.
void approveAndOpenNewDevice(TillProcess& owner, TillProcess& staff, const QString& name, const QString& email,
                             const QString& password);

// From a gate's card, or from the workspace through Settings.
void signOut(TillProcess& till, bool fromWorkspace = false);
void signIn(TillProcess& till, const QString& email, const QString& password);

}  // namespace quorvel::e2e

#pragma once

// The Staff tab's decisions that need no cloud: the page's layout by width, a member row's
// texts and account actions by standing, the role change question, an invite's time left and
// the next expiry, and the texts of the invite codes dialog.

#include "core/platform/instant.h"
#include "features/auth/models/invite_model.h"
#include "features/auth/models/member_model.h"
#include "features/auth/models/role_model.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>
#include <vector>

namespace quorvel {

struct StaffTabLayout {
  bool twoColumns = false;       // 900 or wider: the store hours card on the right
  bool cardsSideBySide = false;  // 600 or wider: account and join code cards in two halves
  bool operator==(const StaffTabLayout&) const = default;
};
StaffTabLayout staffTabLayout(double width);

enum class MemberAction { approve, rename, turnOff, turnOn, remove };

struct MemberActionEntry {
  MemberAction action;
  QString title;
  QString detail;  // the smaller second line, or empty
  bool operator==(const MemberActionEntry&) const = default;
};

struct MemberRow {
  QString initial;     // upper case, "?" when there is nothing to take it from
  QString shownName;   // display name, else e-mail
  QString secondLine;  // the e-mail when the display name is not blank
  QString note;        // "Waiting for approval", "Turned off" or empty
  QString chip;        // "Owner", the role's name or "No role"
  bool chipPicksRole = false;
  bool active = false;  // the green dot
  QString roleId;       // "owner" for the owner: the colour follows it
  std::vector<MemberActionEntry> actions;
};

MemberRow memberRowOf(const MemberModel& member);
// The display name trimmed, else the e-mail as stored, else "this member".
QString memberLabel(const MemberModel& member);

// Each action's question, texts and toasts, with <label> filled in.
struct MemberActionTexts {
  QString questionTitle;  // empty: no question
  QString questionMessage;
  QString confirmLabel;
  QString failure;
  QString success;
};
MemberActionTexts memberActionTexts(MemberAction action, const MemberModel& member);

// "Change <who>[ from <role>] to <picked>? Their permissions change immediately."
QString roleChangeMessage(const MemberModel& member, const RoleModel& picked);

// "<m>m left" under an hour (at least 1m), else "<h>h <m>m left".
QString inviteTimeLeft(Instant expiresAt, Instant now);
// The invites still pending at `now`, in their order.
std::vector<InviteModel> shownInvites(const std::vector<InviteModel>& invites);
// When to build the list again: one second after the earliest expiry (zero when past); none
// without invites.
std::optional<std::chrono::microseconds> nextExpiryDelay(const std::vector<InviteModel>& shown, Instant now);

struct InviteCodesTexts {
  QString title;
  QString message;
  QString businessLabel;
  QString businessLine;
  QString inviteLabel;
  QString inviteLine;
  QString signInLine;
};
InviteCodesTexts inviteCodesTexts(const InviteModel& invite);

}  // namespace quorvel

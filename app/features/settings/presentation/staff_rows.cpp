/*
 * Turns member, role and invite records into the words and choices that the staff tab shows. The
 * functions keep no state and open no dialogs: they work from their arguments, and the ones that
 * deal with time are handed the current moment. A member's standing decides which actions a row
 * offers, and memberActionTexts then supplies the wording for the action picked. Names are trimmed
 * before they are tested, so one made of spaces counts as missing and the next fallback is used.
 */
#include "features/settings/presentation/staff_rows.h"

#include "core/platform/clock.h"

#include <algorithm>

namespace quorvel {
namespace {

QString staffRowText(const std::string& text) { return QString::fromStdString(text); }

// Gives an action its menu title and, for turning off and removing, a second line that tells their
// effects apart. The switch has no default, so compilers that check enum switches can point out a
// new action left out here. The return after it covers a value outside the enum, giving an entry
// with a blank title.
MemberActionEntry memberActionEntryOf(MemberAction action) {
  switch (action) {
    case MemberAction::approve: return {action, QStringLiteral("Approve"), {}};
    case MemberAction::rename: return {action, QStringLiteral("Rename"), {}};
    case MemberAction::turnOff:
      return {action, QStringLiteral("Turn Off Account"), QStringLiteral("Their sales keep their name")};
    case MemberAction::turnOn: return {action, QStringLiteral("Turn Back On"), {}};
    case MemberAction::remove: return {action, QStringLiteral("Remove"), QStringLiteral("Deletes their login too")};
  }
  return {action, {}, {}};
}

}  // namespace

// Both limits are inclusive: 900 sets both flags, 899 sets just cardsSideBySide, and 599 sets
// neither.
StaffTabLayout staffTabLayout(double width) { return StaffTabLayout{width >= 900, width >= 600}; }

// Builds the row from one source text, the trimmed name or else the trimmed e-mail, so the initial
// always matches the shown name. A name stored as "  front desk " gives "F" and "front desk" with
// the e-mail below; with a blank name the e-mail moves up and the second line stays empty, so it
// is not shown twice.
MemberRow memberRowOf(const MemberModel& member) {
  MemberRow row;
  const QString name = staffRowText(member.displayName).trimmed();
  const QString email = staffRowText(member.email).trimmed();
  const QString from = !name.isEmpty() ? name : email;
  row.initial = from.isEmpty() ? QStringLiteral("?") : from.left(1).toUpper();
  row.shownName = from;
  row.secondLine = name.isEmpty() ? QString() : email;
  row.roleId = member.isOwner ? QStringLiteral("owner") : staffRowText(member.roleId);
  row.active = member.status == "active";
  // The owner's row ends here, after active is set: it has no note, no actions and a chip that
  // does not open the role picker.
  if (member.isOwner) {
    row.chip = QStringLiteral("Owner");
    return row;
  }
  const QString role = staffRowText(member.role).trimmed();
  row.chip = role.isEmpty() ? QStringLiteral("No role") : role;
  row.chipPicksRole = true;
  std::vector<MemberAction> actions;
  if (member.status == "active") {
    actions = {MemberAction::rename, MemberAction::turnOff, MemberAction::remove};
  } else if (member.status == "unverified") {
    row.note = QStringLiteral("Waiting for approval");
    actions = {MemberAction::approve, MemberAction::rename, MemberAction::remove};
  } else {
    row.note = QStringLiteral("Turned off");
    actions = {MemberAction::rename, MemberAction::turnOn, MemberAction::remove};
  }
  for (MemberAction action : actions) row.actions.push_back(memberActionEntryOf(action));
  return row;
}

// Used inside sentences, so it has a last resort that reads well there, unlike the row's "?".
QString memberLabel(const MemberModel& member) {
  const QString name = staffRowText(member.displayName).trimmed();
  if (!name.isEmpty()) return name;
  if (!member.email.empty()) return staffRowText(member.email);
  return QStringLiteral("this member");
}

// Two actions leave fields empty on purpose. turnOn has no question title, which makes
// runMemberAction skip the confirmation. rename has no success text, because the new name is not
// known yet; its title and message go to the name dialog instead.
MemberActionTexts memberActionTexts(MemberAction action, const MemberModel& member) {
  const QString label = memberLabel(member);
  switch (action) {
    case MemberAction::approve:
      return {QStringLiteral("Approve %1?").arg(label),
              QStringLiteral("Approve only when %1 is with you and their screen says \"Waiting for approval\".").arg(label),
              QStringLiteral("Approve"), QStringLiteral("Couldn't approve them. Try again."),
              QStringLiteral("%1 can use Quorvel now.").arg(label)};
    case MemberAction::rename:
      return {QStringLiteral("Rename"), QStringLiteral("Shown on their future sales. Past sales keep the old name."),
              QStringLiteral("Save"), QStringLiteral("Couldn't change the name. Try again."), QString()};
    case MemberAction::turnOff:
      return {QStringLiteral("Turn off account?"),
              QStringLiteral("%1 will be signed out and can't sign in until you turn the account back on. Their "
                             "sales keep their name.")
                  .arg(label),
              QStringLiteral("Turn Off"), QStringLiteral("Couldn't turn the account off. Try again."),
              QStringLiteral("%1 is turned off.").arg(label)};
    case MemberAction::turnOn:
      return {QString(), QString(), QString(), QStringLiteral("Couldn't turn the account back on. Try again."),
              QStringLiteral("%1 can use Quorvel again.").arg(label)};
    case MemberAction::remove:
      return {QStringLiteral("Remove %1?").arg(label),
              QStringLiteral("%1 will be removed and their login deleted. Their sales keep their name.").arg(label),
              QStringLiteral("Remove"), QStringLiteral("Couldn't remove them. Try again."),
              QStringLiteral("%1 is removed.").arg(label)};
  }
  return {};
}

// The " from " part carries its own leading space and drops out whole when the member has no role,
// so no double space is left. The three texts go into a single arg() call: they are filled in one
// pass, and a name that happens to contain "%2" is not taken for a placeholder.
QString roleChangeMessage(const MemberModel& member, const RoleModel& picked) {
  QString who = staffRowText(member.displayName).trimmed();
  if (who.isEmpty()) who = staffRowText(member.email);
  if (who.isEmpty()) who = QStringLiteral("this member");
  const QString from = staffRowText(member.role).trimmed().isEmpty() ? QString() : QStringLiteral(" from ") + staffRowText(member.role);
  return QStringLiteral("Change %1%2 to %3? Their permissions change immediately.").arg(who, from, staffRowText(picked.name));
}

// Whole units are cut off, not rounded. With 5,430 seconds left, hours is 1 and minutes is 90, so
// the text is "1h 30m left". With 30 seconds left, minutes is 0 and is raised to 1; a time already
// past also reads "1m left".
QString inviteTimeLeft(Instant expiresAt, Instant now) {
  const std::int64_t left = expiresAt.since(now).count();  // microseconds
  const std::int64_t hours = left / (3600LL * 1000000);
  const std::int64_t minutes = left / (60LL * 1000000);
  if (hours < 1) return QStringLiteral("%1m left").arg(std::max<std::int64_t>(minutes, 1));
  return QStringLiteral("%1h %2m left").arg(hours).arg(minutes - 60 * hours);
}

// Copies the invites that report themselves pending and keeps their order; the input is left as it
// was.
std::vector<InviteModel> shownInvites(const std::vector<InviteModel>& invites) {
  std::vector<InviteModel> shown;
  std::copy_if(invites.begin(), invites.end(), std::back_inserter(shown),
               [](const InviteModel& invite) { return invite.isPending(); });
  return shown;
}

// With invites ending in 10 and 3 minutes the result is 181 seconds. The extra second puts the
// rebuild after the expiry instead of right on it. An expiry exactly at now still waits that
// second, and one already past gives zero.
std::optional<std::chrono::microseconds> nextExpiryDelay(const std::vector<InviteModel>& shown, Instant now) {
  if (shown.empty()) return std::nullopt;
  Instant earliest = shown.front().expiresAt;
  for (const InviteModel& invite : shown) earliest = std::min(earliest, invite.expiresAt);
  const std::chrono::microseconds until = earliest.since(now);
  if (until.count() < 0) return std::chrono::microseconds(0);
  return until + std::chrono::seconds(1);
}

// The name and e-mail of the last line are filled in by one arg() call, so a "%2" within the name
// stays plain text.
InviteCodesTexts inviteCodesTexts(const InviteModel& invite) {
  const QString name = staffRowText(invite.name);
  return InviteCodesTexts{
      QStringLiteral("Invite Created"),
      QStringLiteral("Share both codes with %1. The invite code expires in 2 hours.").arg(name),
      QStringLiteral("Business Code"),
      QStringLiteral("Used to find your restaurant"),
      QStringLiteral("Invite Code"),
      QStringLiteral("Valid for 2 hours \u00B7 %1").arg(staffRowText(invite.roleName)),
      QStringLiteral("%1 signs in with %2.").arg(name, staffRowText(invite.email)),
  };
}

}  // namespace quorvel

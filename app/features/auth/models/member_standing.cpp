/*
 * Reduces a member record, the kind of account and two e-mail flags to one standing by testing
 * conditions in order, where the first match wins, and turns a standing into its name.
 */
#include "features/auth/models/member_standing.h"

namespace quorvel {

std::string memberStandingName(MemberStanding standing) {
  switch (standing) {
    case MemberStanding::setUpUnfinished: return "setUpUnfinished";
    case MemberStanding::notOnStaff: return "notOnStaff";
    case MemberStanding::unverified: return "unverified";
    case MemberStanding::working: return "working";
    case MemberStanding::awaitingApproval: return "awaitingApproval";
    case MemberStanding::inactive: return "inactive";
  }
  return "inactive";
}

MemberStanding memberStandingOf(const MaybeMember& member, bool isOwnerAccount, StandingFlags flags) {
  if (!member) return isOwnerAccount ? MemberStanding::setUpUnfinished : MemberStanding::notOnStaff;
  // Tested before canWork(), so an owner whose record would already let them work is still held
  // back while the e-mail is unconfirmed.
  if (member->isOwner && flags.ownerEmailUnconfirmed) return MemberStanding::unverified;
  if (member->canWork()) return MemberStanding::working;
  if (member->status == "unverified")
    return flags.staffEmailConfirmed ? MemberStanding::awaitingApproval : MemberStanding::unverified;
  return MemberStanding::inactive;
}

}  // namespace quorvel

#pragma once

// Whether the workspace opens for a person, and if not, why. Only `working` opens it.

#include "features/auth/models/member_model.h"

#include <optional>
#include <string>

namespace quorvel {

enum class MemberStanding { setUpUnfinished, notOnStaff, unverified, working, awaitingApproval, inactive };

// The standing's name ("setUpUnfinished", ...), for logs and tools.
std::string memberStandingName(MemberStanding standing);

struct StandingFlags {
  bool ownerEmailUnconfirmed = false;
  bool staffEmailConfirmed = false;
};

// The first rule that matches: no record (set-up unfinished for an owner account, else not on
// staff); the owner with an unconfirmed e-mail (unverified); a member who can work (working); an
// unverified member (awaiting approval once the e-mail is confirmed, else unverified); inactive.
MemberStanding memberStandingOf(const MaybeMember& member, bool isOwnerAccount, StandingFlags flags = {});

}  // namespace quorvel

#pragma once

// The signed-in person's member record in the current restaurant, their standing, and the
// reader that once-made services use to check the member at call time.

#include "core/providers/provider.h"
#include "core/providers/stream_provider.h"
#include "features/auth/models/member_model.h"
#include "features/auth/models/member_standing.h"

#include <optional>
#include <string>

namespace quorvel {

// (businessId, email, uid) of the latest user document, also while it reloads or has failed;
// none without one. The member record is rebuilt only when this changes.
struct MemberKey {
  std::string businessId;
  std::string email;
  std::string uid;
  bool operator==(const MemberKey&) const = default;
};
extern const Provider<std::optional<MemberKey>> currentMemberKeyProvider;

// Live businesses/<id>/members/<uid> ("member" stream): none when the server says it doesn't
// exist; an unreadable record is reported and fails it. Stays loading without a user document,
// a restaurant id or a uid. Auto-disposed.
extern const StreamProvider<MaybeMember> currentMemberProvider;

// None while the user document or restaurant id is missing or the member record isn't known;
// else memberStandingOf with the e-mail confirmation. Auto-disposed.
extern const Provider<std::optional<MemberStanding>> currentStandingProvider;

// Keeps currentMemberProvider alive for the build of `ref` and gives a function that reads its
// async value at call time, so a change of the record never rebuilds the holder.
MemberReader liveMemberReader(const Ref& ref);

}  // namespace quorvel

#pragma once

// The Staff tab's repository and its three live lists: members, pending invites and the join code.

#include "core/providers/provider.h"
#include "core/providers/stream_provider.h"
#include "features/auth/models/invite_model.h"
#include "features/auth/models/member_model.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

class StaffRepository;

// Lives as long as the container; rebuilt for a new restaurant, functions caller or writer.
extern const Provider<std::shared_ptr<StaffRepository>> staffRepositoryProvider;
// Every member in the store's order ("members" stream); unreadable ones skipped and reported.
extern const StreamProvider<std::vector<MemberModel>> membersProvider;
// Invites whose status is "pending", oldest first, expired ones included.
extern const StreamProvider<std::vector<InviteModel>> pendingInvitesProvider;
// The business document's "joinCode"; a stored value that is not text fails the stream.
extern const StreamProvider<std::optional<std::string>> staffJoinCodeProvider;

}  // namespace quorvel

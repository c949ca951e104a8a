#pragma once

// The connection status of a device: the resilient stream "connection status" over the probe
// document's snapshots (metadata changes included), each judged by where it came from, with
// repeats dropped. The probe is the signed-in user's own document in "users", else
// "joinCodes/_connection-probe"; its contents are never read.

#include "core/data/firestore/cloud_client.h"
#include "core/data/firestore/connection_status.h"

#include <memory>
#include <optional>
#include <string>

namespace quorvel {

// What the status depends on: whether the sign-in state is known yet, and who is signed in.
struct SignInFact {
  bool known = false;
  std::optional<std::string> uid;
  bool operator==(const SignInFact&) const = default;
};

cloud::DocumentReference connectionProbe(const std::shared_ptr<cloud::CloudClient>& client, const SignInFact& signIn);

// Ends at once without a status while the sign-in state is unknown.
Stream<ConnectionStatus> connectionStatusStream(std::shared_ptr<cloud::CloudClient> client, SignInFact signIn);

}  // namespace quorvel

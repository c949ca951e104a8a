/*
 * Watches one probe document and reports whether its snapshots come from the server or the cache.
 * Each run of the resilient stream builds a new confirmed status stream, and a filter behind it
 * drops repeats.
 */
#include "core/data/firestore/connection_status_stream.h"

#include "core/data/firestore/firestore_business_paths.h"
#include "core/data/firestore/resilient_stream.h"
#include "core/data/firestore/snapshot_streams.h"

namespace quorvel {

cloud::DocumentReference connectionProbe(const std::shared_ptr<cloud::CloudClient>& client, const SignInFact& signIn) {
  const cloud::FirestoreBusinessPaths paths(client);
  // An empty uid counts as signed out, since it could not form a path segment.
  if (signIn.uid && !signIn.uid->empty()) return paths.user(*signIn.uid);
  return paths.joinCode(cloud::FirestoreBusinessPaths::kConnectionProbe);
}

Stream<ConnectionStatus> connectionStatusStream(std::shared_ptr<cloud::CloudClient> client, SignInFact signIn) {
  if (!signIn.known) return Stream<ConnectionStatus>::empty();
  const cloud::DocumentReference probe = connectionProbe(client, signIn);
  auto statuses = resilientStream<ConnectionStatus>(
      [probe] {
        // Without metadata changes, a snapshot that differs only in coming from the server instead
        // of the cache would not be reported.
        return confirmConnectionStatus(snapshotsOf(probe, cloud::MetadataChanges::include)
                                           .map([](const cloud::DocumentSnapshot& s) { return s.metadata().fromCache; }));
      },
      "connection status", {.forwardErrors = false});
  // Kept outside the resilient stream, so a restart does not repeat the last status: online,
  // offline, restart, offline passes on only the first two.
  auto last = std::make_shared<std::optional<ConnectionStatus>>();
  return statuses.where([last](const ConnectionStatus& status) {
    if (*last == status) return false;
    *last = status;
    return true;
  });
}

}  // namespace quorvel

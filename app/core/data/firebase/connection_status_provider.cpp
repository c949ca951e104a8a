/*
 * Reads the sign-in fact and the cloud client through ref and builds the status stream from both.
 */
#include "core/data/firebase/connection_status_provider.h"

#include "core/data/firestore/connection_status_stream.h"

namespace quorvel {

Stream<ConnectionStatus> watchConnectionStatus(Ref ref) {
  const SignInFact signIn = ref.watch(signInFactProvider);
  return connectionStatusStream(ref.watch(cloudClientProvider), signIn);
}

}  // namespace quorvel

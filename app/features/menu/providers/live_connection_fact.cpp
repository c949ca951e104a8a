/*
 * Stores each connection status in a value shared by a listener, which writes it, and the returned
 * function, which reads it.
 */
#include "features/menu/providers/live_connection_fact.h"

#include "core/data/firebase/connection_status_provider.h"

#include <memory>

namespace quorvel {

ConnectionReader liveConnectionFact(const Ref& ref) {
  using Status = AsyncValue<ConnectionStatus>;
  // Shared ownership keeps the value alive for whichever lambda lasts longer.
  auto current = std::make_shared<Status>(Status::loading());
  ref.listen(
      connectionStatusProvider, [current](const Status& next) { *current = next; }, /*fireImmediately=*/true,
      [current](const CaughtError& error) { *current = Status::error(error); });
  return [current] { return *current; };
}

}  // namespace quorvel

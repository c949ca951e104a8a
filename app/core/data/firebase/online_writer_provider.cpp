/*
 * Builds the online writer on a shared status cell and a broadcast channel. The listener fills the
 * cell before the writer is created, and each save starts from the cell's latest value and follows
 * the channel.
 */
#include "core/data/firebase/online_writer_provider.h"

#include "core/data/firebase/connection_status_provider.h"

namespace quorvel {

std::shared_ptr<OnlineWriter> buildOnlineWriter(Ref& ref) {
  using Status = AsyncValue<ConnectionStatus>;
  auto channel = std::make_shared<StreamController<Status>>(StreamController<Status>::broadcast());
  auto current = std::make_shared<Status>(Status::loading());
  // A listen, not a watch: the writer is never rebuilt by the status.
  ref.listen(
      connectionStatusProvider,
      [channel, current](const Status& next) {
        *current = next;
        // The channel is closed on dispose, so a later status must not be added to it.
        if (!channel->isClosed()) channel->add(next);
      },
      /*fireImmediately=*/true);
  ref.onDispose([channel] { channel->close(); });
  auto client = ref.watch(cloudClientProvider);
  return OnlineWriter::create([channel, current] { return connectionChanges(*current, channel->stream()); },
                              OnlineWriter::transactionsOf(client), OnlineWriter::serverChecksOf());
}

}  // namespace quorvel

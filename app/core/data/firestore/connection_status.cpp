/*
 * Turns answers about connectivity into online and offline statuses. One function holds back the
 * first cached answer until a grace timer runs out; the other puts a current value in front of a
 * stream of later ones and filters what follows. Both keep a state owned by the output's callbacks
 * and start their source in onListen. Source handlers and the timer reach that state through weak
 * pointers, so an event that arrives after the state is gone does nothing.
 */
#include "core/data/firestore/connection_status.h"

#include "core/platform/clock.h"
#include "core/data/firestore/per_listen_stream.h"
#include "core/providers/known.h"

#include <memory>

namespace quorvel {

namespace {

struct GraceState {
  std::shared_ptr<StreamController<ConnectionStatus>> output;
  StreamSubscription<bool> flags;
  std::unique_ptr<ClockTimer> grace;
  // Set with the first status sent and not cleared afterwards: from then on a cached answer means
  // offline at once, without a new grace.
  bool settled = false;
};

struct ChangesState {
  std::shared_ptr<StreamController<ConnectionStatus>> output;
  StreamSubscription<AsyncValue<ConnectionStatus>> later;
  bool answered = false;

  // Must not be given a loading value: whatever is not known is taken as failed and its error is
  // passed on.
  void answer(const AsyncValue<ConnectionStatus>& value) {
    answered = true;
    if (factState(value) == FactState::known) {
      output->add(value.value());
    } else {
      output->addError(value.error());
    }
  }
};

}  // namespace

Stream<ConnectionStatus> confirmConnectionStatus(Stream<bool> fromCacheFlags) {
  return perListenStream<ConnectionStatus>([fromCacheFlags](StreamHandlers<ConnectionStatus> handlers) {
  auto state = std::make_shared<GraceState>();
  StreamController<ConnectionStatus>::Callbacks callbacks;
  // The output's callbacks own the state; the flag handlers hold it weakly.
  callbacks.onListen = [state, fromCacheFlags] {
    std::weak_ptr<GraceState> weak = state;
    state->flags = fromCacheFlags.listen(
        [weak](const bool& fromCache) {
          auto s = weak.lock();
          if (!s || s->output->isClosed()) return;
          if (!fromCache) {
            s->grace.reset();
            s->settled = true;
            s->output->add(ConnectionStatus::online);
          } else if (s->settled) {
            s->output->add(ConnectionStatus::offline);
          } else if (!s->grace) {
            // Only the first cached answer starts the timer. With cached answers at 0 s and 2 s,
            // offline is sent at 5 s, not 7 s; a server answer at 3 s drops the timer and sends
            // online instead.
            s->grace = Clock::current().startTimer(kConnectionGrace, [weak] {
              auto s = weak.lock();
              if (!s || s->output->isClosed()) return;
              s->grace.reset();
              s->settled = true;
              s->output->add(ConnectionStatus::offline);
            });
          }
        },
        [weak](const CaughtError& error) {
          if (auto s = weak.lock(); s && !s->output->isClosed()) s->output->addError(error);
        },
        [weak] {
          if (auto s = weak.lock(); s && !s->output->isClosed()) {
            // Flags that end during the grace give no offline status. Closing may release the
            // callbacks that own the state, so the local pointers keep state and output alive
            // until close() returns.
            s->grace.reset();
            auto output = s->output;
            output->close();
          }
        });
  };
  callbacks.onPause = [state] { state->flags.pause(); };
  callbacks.onResume = [state] { state->flags.resume(); };
  callbacks.onCancel = [state] {
    // Without this a grace still running could fire after the listener has gone.
    state->grace.reset();
    state->flags.cancel();
  };
  // The state and the output's callbacks hold each other until the output is cancelled or closed.
  state->output = std::make_shared<StreamController<ConnectionStatus>>(std::move(callbacks));
  return state->output->stream().listen(std::move(handlers));
  });
}

Stream<ConnectionStatus> connectionChanges(AsyncValue<ConnectionStatus> current,
                                           Stream<AsyncValue<ConnectionStatus>> later) {
  return perListenStream<ConnectionStatus>([current, later](StreamHandlers<ConnectionStatus> handlers) {
  auto state = std::make_shared<ChangesState>();
  StreamController<ConnectionStatus>::Callbacks callbacks;
  callbacks.onListen = [state, current, later] {
    std::weak_ptr<ChangesState> weak = state;
    state->later = later.listen(
        [weak](const AsyncValue<ConnectionStatus>& value) {
          auto s = weak.lock();
          if (!s || s->output->isClosed()) return;
          // Before the first answer only loading is skipped; after it, failures are skipped too.
          // If nothing has answered yet, the later values loading, failed, failed, known(online)
          // give one error and then online.
          if (!s->answered) {
            if (factState(value) != FactState::loading) s->answer(value);
          } else if (factState(value) == FactState::known) {
            s->output->add(value.value());
          }
        },
        {},
        [weak] {
          if (auto s = weak.lock(); s && !s->output->isClosed()) {
            auto output = s->output;
            output->close();
          }
        });
    // Checked after listening to the later values: if one of them was delivered during listen() it
    // has already answered, and the older current value must not follow it.
    if (factState(current) != FactState::loading && !state->answered) state->answer(current);
  };
  callbacks.onPause = [state] { state->later.pause(); };
  callbacks.onResume = [state] { state->later.resume(); };
  callbacks.onCancel = [state] { state->later.cancel(); };
  state->output = std::make_shared<StreamController<ConnectionStatus>>(std::move(callbacks));
  return state->output->stream().listen(std::move(handlers));
  });
}

}  // namespace quorvel

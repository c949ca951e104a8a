/*
 * Keeps the set of refused listeners as notifier state, replacing it with an edited copy on each
 * change, and wraps both updates as callbacks for one listener.
 */
#include "core/data/firestore/refused_listeners.h"

#include "core/reporting/error_reporter.h"

namespace quorvel {

void RefusedListeners::refused(RefusedListener listener, const CaughtError& error) {
  // A repeated refusal ends here, with no report and no state change. Once answered has removed
  // the listener, its next refusal is reported again.
  if (state().contains(listener)) return;
  ErrorReporter::report(error.error, QString::fromStdString(error.stack),
                        QString::fromUtf8(refusedListenerReportName(listener)) + QStringLiteral(": stream refused"));
  auto next = state();
  next.insert(listener);
  setState(std::move(next));
}

void RefusedListeners::answered(RefusedListener listener) {
  if (!state().contains(listener)) return;
  auto next = state();
  next.erase(listener);
  setState(std::move(next));
}

ListenerHealth listenerHealth(ProviderContainer& container, RefusedListener listener) {
  // The callbacks keep this bare pointer, so the container must outlive them.
  ProviderContainer* owner = &container;
  return ListenerHealth{
      [owner, listener](const CaughtError& error) {
        owner->read(refusedListenersProvider.notifier())->refused(listener, error);
      },
      [owner, listener] { owner->read(refusedListenersProvider.notifier())->answered(listener); },
  };
}

}  // namespace quorvel

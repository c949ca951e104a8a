#include "features/menu/providers/menu_saves.h"

namespace quorvel {

Completer<std::any> MenuSaves::share(std::string key, MenuSaveChange change, Run run) {
  std::optional<Completer<std::any>> before;
  if (auto it = entries_.find(key); it != entries_.end()) {
    if (it->second.change == change) return it->second.saved;
    before = it->second.saved;
  }
  Completer<std::any> saved;
  const std::uint64_t serial = ++nextSerial_;
  entries_[key] = Entry{std::move(change), saved, serial};
  // Runs by itself: it starts the write now (or once the save before it has finished) and
  // completes `saved`, whoever waits for it.
  drive(weak_from_this(), std::move(key), serial, std::move(before), std::move(run), saved);
  return saved;
}

QCoro::Task<void> MenuSaves::drive(std::weak_ptr<MenuSaves> self, std::string key, std::uint64_t serial,
                                   std::optional<Completer<std::any>> before, Run run, Completer<std::any> saved) {
  if (before) {
    try {
      auto waiting = before->future();
      co_await waiting;
    } catch (...) {
      // The save before this one failed: its callers hear of it; this one still runs.
    }
  }
  std::optional<std::any> value;
  std::optional<CaughtError> error;
  try {
    auto running = run();
    value = co_await running;
  } catch (...) {
    error = CaughtError::current();
  }
  // The entry goes first, so a caller that hears the outcome and asks again starts afresh.
  if (auto registry = self.lock()) registry->finished(key, serial);
  if (error)
    saved.completeError(std::move(*error));
  else
    saved.complete(std::move(*value));
}

void MenuSaves::finished(const std::string& key, std::uint64_t serial) {
  auto it = entries_.find(key);
  if (it != entries_.end() && it->second.serial == serial) entries_.erase(it);
}

}  // namespace quorvel

#pragma once

// The handle of a snapshot listener. Removing it (or destroying the handle) stops delivery at
// once: no callback runs after remove() returns.

#include <functional>
#include <memory>
#include <utility>

namespace quorvel::cloud {

class ListenerRegistration {
 public:
  ListenerRegistration() = default;
  explicit ListenerRegistration(std::function<void()> remover) : remover_(std::move(remover)) {}
  ListenerRegistration(ListenerRegistration&& other) noexcept : remover_(std::exchange(other.remover_, {})) {}
  ListenerRegistration& operator=(ListenerRegistration&& other) noexcept {
    if (this != &other) {
      remove();
      remover_ = std::exchange(other.remover_, {});
    }
    return *this;
  }
  ListenerRegistration(const ListenerRegistration&) = delete;
  ListenerRegistration& operator=(const ListenerRegistration&) = delete;
  ~ListenerRegistration() { remove(); }

  void remove() {
    if (auto remover = std::exchange(remover_, {})) remover();
  }
  bool active() const { return bool(remover_); }

 private:
  std::function<void()> remover_;
};

// Whether a listener hears changes of the metadata alone (cache to server and back).
enum class MetadataChanges { exclude, include };

// Where a one-shot read is answered from.
enum class Source {
  standard,  // the server while reachable, else this device's cache
  server,    // the server only; "unavailable" while offline
  cache,     // this device's cache only; "unavailable" when the document is not cached
};

}  // namespace quorvel::cloud

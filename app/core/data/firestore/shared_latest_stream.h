#pragma once

// One upstream subscription shared by several readers; each new reader gets the latest value
// first. The upstream runs from the first listen until resubscribe() replaces it or dispose()
// ends it, so a reader that comes back later gets the latest value at once.

#include "core/providers/stream.h"

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

template <class T>
class SharedLatestStream : public std::enable_shared_from_this<SharedLatestStream<T>> {
 public:
  static std::shared_ptr<SharedLatestStream> create(std::function<Stream<T>()> factory) {
    return std::shared_ptr<SharedLatestStream>(new SharedLatestStream(std::move(factory)));
  }
  ~SharedLatestStream() { dispose(); }

  // A new single-subscription stream per reader.
  Stream<T> stream() { return Stream<T>(std::make_shared<ReaderSource>(this->weak_from_this())); }

  // Also after the source ended (a refused listener), so a retry can open it again.
  void resubscribe() {
    if (disposed_ || !subscribed_) return;
    upstream_.cancel();
    subscribeUpstream();
  }

  void dispose() {
    if (disposed_) return;
    disposed_ = true;
    upstream_.cancel();
    channel_.close();
  }

  bool isDisposed() const { return disposed_; }
  const std::optional<T>& latest() const { return latest_; }

 private:
  explicit SharedLatestStream(std::function<Stream<T>()> factory)
      : factory_(std::move(factory)), channel_(StreamController<T>::broadcast()) {}

  class ReaderSource final : public stream_detail::Source<T> {
   public:
    explicit ReaderSource(std::weak_ptr<SharedLatestStream> owner) : owner_(std::move(owner)) {}
    StreamSubscription<T> listen(StreamHandlers<T> handlers) override {
      auto owner = owner_.lock();
      if (!owner || owner->disposed_) return Stream<T>::empty().listen(std::move(handlers));
      // The reader's own output: the latest value first, then whatever the channel carries.
      struct Link {
        StreamSubscription<T> channel;
      };
      auto link = std::make_shared<Link>();
      typename StreamController<T>::Callbacks callbacks;
      callbacks.onPause = [link] { link->channel.pause(); };
      callbacks.onResume = [link] { link->channel.resume(); };
      callbacks.onCancel = [link] { link->channel.cancel(); };
      auto output = std::make_shared<StreamController<T>>(std::move(callbacks));
      if (owner->latest_) output->add(*owner->latest_);
      link->channel = owner->channel_.stream().listen(
          [output](const T& value) {
            if (!output->isClosed()) output->add(value);
          },
          [output](const CaughtError& error) {
            if (!output->isClosed()) output->addError(error);
          },
          [output] { output->close(); });
      auto subscription = output->stream().listen(std::move(handlers));
      if (!owner->upstream_.isActive() && !owner->disposed_) owner->subscribeUpstream();
      return subscription;
    }
    bool isBroadcast() const override { return false; }

   private:
    std::weak_ptr<SharedLatestStream> owner_;
  };

  void subscribeUpstream() {
    subscribed_ = true;
    std::weak_ptr<SharedLatestStream> weak = this->weak_from_this();
    upstream_ = factory_().listen(
        [weak](const T& value) {
          if (auto self = weak.lock(); self && !self->disposed_) {
            self->latest_ = value;
            self->channel_.add(value);
          }
        },
        [weak](const CaughtError& error) {
          if (auto self = weak.lock(); self && !self->disposed_) self->channel_.addError(error);
        });
  }

  std::function<Stream<T>()> factory_;
  StreamController<T> channel_;
  StreamSubscription<T> upstream_;
  std::optional<T> latest_;
  bool subscribed_ = false;
  bool disposed_ = false;
};

}  // namespace quorvel

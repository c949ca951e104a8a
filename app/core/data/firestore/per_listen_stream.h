#pragma once

#include "core/providers/stream.h"

#include <functional>
#include <memory>

namespace quorvel {

// A single-subscription stream whose pipeline is built when it is listened to, so a stream that
// is made and never listened to holds nothing but its recipe.
template <class T>
Stream<T> perListenStream(std::function<StreamSubscription<T>(StreamHandlers<T>)> listen) {
  class Source final : public stream_detail::Source<T> {
   public:
    explicit Source(std::function<StreamSubscription<T>(StreamHandlers<T>)> listen) : listen_(std::move(listen)) {}
    StreamSubscription<T> listen(StreamHandlers<T> handlers) override {
      if (listened_) throw StateError("Stream has already been listened to.");
      listened_ = true;
      return listen_(std::move(handlers));
    }
    bool isBroadcast() const override { return false; }

   private:
    std::function<StreamSubscription<T>(StreamHandlers<T>)> listen_;
    bool listened_ = false;
  };
  return Stream<T>(std::make_shared<Source>(std::move(listen)));
}

}  // namespace quorvel

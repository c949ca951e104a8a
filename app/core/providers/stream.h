#pragma once

// A push stream of values, errors and one done event, fed by a StreamController.
//
//   StreamController<int> controller;                 // single-subscription
//   auto sub = controller.stream().listen(
//       [](const int& v) { ... }, [](const CaughtError& e) { ... }, [] { /* done */ });
//   controller.add(1);  controller.addError(CaughtError::current());  controller.close();
//
// Single-subscription streams accept one listener and buffer events until it comes and while
// it is paused; broadcast streams accept many listeners and drop events nobody listens to.
// Events are delivered synchronously on the calling (UI) thread, in order, never re-entrantly:
// an event added from inside a handler is delivered after the handler returns. Events queued
// before listen() are delivered inside listen(). A StreamSubscription cancels itself when it
// is destroyed, so an owner that goes away stops its handlers.

#include "core/errors/exceptions.h"
#include "core/providers/caught_error.h"

#include <deque>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace quorvel {

template <class T>
class Stream;
template <class T>
class StreamController;

template <class T>
struct StreamHandlers {
  std::function<void(const T&)> onData;
  std::function<void(const CaughtError&)> onError;
  std::function<void()> onDone;
  bool cancelOnError = false;
};

namespace stream_detail {

class SubscriptionCore {
 public:
  virtual ~SubscriptionCore() = default;
  virtual void pause() = 0;
  virtual void resume() = 0;
  virtual void cancel() = 0;
  virtual bool isPaused() const = 0;
  virtual bool isActive() const = 0;  // neither cancelled nor done
};

}  // namespace stream_detail

// One listener's hold on a stream. Move-only; destroying it cancels it.
template <class T>
class [[nodiscard]] StreamSubscription {
 public:
  StreamSubscription() = default;
  explicit StreamSubscription(std::shared_ptr<stream_detail::SubscriptionCore> core) : core_(std::move(core)) {}
  StreamSubscription(StreamSubscription&&) noexcept = default;
  StreamSubscription& operator=(StreamSubscription&& other) noexcept {
    if (this != &other) {
      cancel();
      core_ = std::move(other.core_);
    }
    return *this;
  }
  StreamSubscription(const StreamSubscription&) = delete;
  StreamSubscription& operator=(const StreamSubscription&) = delete;
  ~StreamSubscription() { cancel(); }

  // Pauses are counted: each pause() needs its resume(). Events wait in order meanwhile.
  void pause() {
    if (core_) core_->pause();
  }
  void resume() {
    if (core_) core_->resume();
  }
  // Stops delivery at once; pending events are dropped. Safe to call more than once.
  void cancel() {
    if (auto core = std::move(core_)) core->cancel();
  }
  bool isPaused() const { return core_ && core_->isPaused(); }
  bool isActive() const { return core_ && core_->isActive(); }

 private:
  std::shared_ptr<stream_detail::SubscriptionCore> core_;
};

namespace stream_detail {

struct DoneEvent {};
template <class T>
using Event = std::variant<T, CaughtError, DoneEvent>;

template <class T>
class Source {
 public:
  virtual ~Source() = default;
  virtual StreamSubscription<T> listen(StreamHandlers<T> handlers) = 0;
  virtual bool isBroadcast() const = 0;
};

template <class T>
class ControllerState;

template <class T>
class ControllerSubscription final : public SubscriptionCore,
                                     public std::enable_shared_from_this<ControllerSubscription<T>> {
 public:
  ControllerSubscription(std::shared_ptr<ControllerState<T>> owner, StreamHandlers<T> handlers)
      : owner_(std::move(owner)), handlers_(std::move(handlers)) {}

  void enqueue(Event<T> event) {
    if (!isActive()) return;
    buffer_.push_back(std::move(event));
    drain();
  }

  void pause() override {
    if (!isActive()) return;
    if (++pauseCount_ == 1) owner_->subscriptionPaused();
  }
  void resume() override {
    if (!isActive() || pauseCount_ == 0) return;
    if (--pauseCount_ == 0) {
      owner_->subscriptionResumed();
      drain();
    }
  }
  void cancel() override {
    if (!isActive()) return;
    cancelled_ = true;
    buffer_.clear();
    auto owner = owner_;
    owner->subscriptionCancelled(this);
  }
  bool isPaused() const override { return pauseCount_ > 0; }
  bool isActive() const override { return !cancelled_ && !done_; }

 private:
  void drain() {
    if (delivering_) return;
    auto self = this->shared_from_this();  // a handler may drop the last outside handle
    delivering_ = true;
    while (isActive() && pauseCount_ == 0 && !buffer_.empty()) {
      Event<T> event = std::move(buffer_.front());
      buffer_.pop_front();
      deliver(event);
    }
    delivering_ = false;
  }

  void deliver(const Event<T>& event) {
    if (auto* value = std::get_if<T>(&event)) {
      if (handlers_.onData) handlers_.onData(*value);
    } else if (auto* error = std::get_if<CaughtError>(&event)) {
      if (handlers_.onError) handlers_.onError(*error);
      if (handlers_.cancelOnError) cancel();
    } else {
      done_ = true;
      buffer_.clear();
      owner_->subscriptionDone(this);
      if (handlers_.onDone) handlers_.onDone();
    }
  }

  std::shared_ptr<ControllerState<T>> owner_;
  StreamHandlers<T> handlers_;
  std::deque<Event<T>> buffer_;
  int pauseCount_ = 0;
  bool cancelled_ = false;
  bool done_ = false;
  bool delivering_ = false;
};

template <class T>
struct ControllerCallbacks {
  std::function<void()> onListen = {};
  std::function<void()> onPause = {};   // single-subscription only
  std::function<void()> onResume = {};  // single-subscription only
  std::function<void()> onCancel = {};  // the (last) listener went away by cancelling
};

template <class T>
class ControllerState final : public Source<T>, public std::enable_shared_from_this<ControllerState<T>> {
 public:
  ControllerState(bool broadcast, ControllerCallbacks<T> callbacks)
      : broadcast_(broadcast), callbacks_(std::move(callbacks)) {}

  StreamSubscription<T> listen(StreamHandlers<T> handlers) override {
    if (!broadcast_ && listened_) throw StateError("Stream has already been listened to.");
    listened_ = true;
    auto subscription = std::make_shared<ControllerSubscription<T>>(this->shared_from_this(), std::move(handlers));
    StreamSubscription<T> handle(subscription);
    if (broadcast_ && closed_) {
      subscription->enqueue(DoneEvent{});
      return handle;
    }
    subscriptions_.push_back(subscription);
    if (subscriptions_.size() == 1 && callbacks_.onListen) {
      auto onListen = callbacks_.onListen;
      onListen();
    }
    if (!broadcast_) {
      auto pending = std::move(pendingBeforeListen_);
      pendingBeforeListen_.clear();
      for (auto& event : pending) subscription->enqueue(std::move(event));
    }
    return handle;
  }
  bool isBroadcast() const override { return broadcast_; }

  void emit(Event<T> event) {
    if (closed_) throw StateError("Cannot add events after closing the stream.");
    if (std::holds_alternative<DoneEvent>(event)) {
      closed_ = true;
    }
    if (!broadcast_ && !listened_) {
      pendingBeforeListen_.push_back(std::move(event));
    } else {
      dispatch(std::move(event));
    }
    if (closed_ && (broadcast_ || listened_)) dropCallbacks();
  }

  bool hasListener() const { return !subscriptions_.empty(); }
  bool isClosed() const { return closed_; }
  bool isPaused() const {
    if (broadcast_) return false;
    return !subscriptions_.empty() ? subscriptions_.front()->isPaused() : true;
  }

  void subscriptionPaused() {
    if (!broadcast_ && callbacks_.onPause) {
      auto callback = callbacks_.onPause;
      callback();
    }
  }
  void subscriptionResumed() {
    if (!broadcast_ && callbacks_.onResume) {
      auto callback = callbacks_.onResume;
      callback();
    }
  }
  void subscriptionCancelled(ControllerSubscription<T>* subscription) {
    remove(subscription);
    if (subscriptions_.empty() && callbacks_.onCancel) {
      auto callback = callbacks_.onCancel;
      if (!broadcast_) dropCallbacks();
      callback();
    } else if (!broadcast_) {
      dropCallbacks();
    }
  }
  void subscriptionDone(ControllerSubscription<T>* subscription) { remove(subscription); }

 private:
  void remove(ControllerSubscription<T>* subscription) {
    std::erase_if(subscriptions_, [&](const auto& s) { return s.get() == subscription; });
  }
  // Callbacks often hold what feeds the controller; once no more listeners can come, let go.
  void dropCallbacks() { callbacks_ = {}; }

  // An event added by a handler while another is being handed out waits until every listener
  // has had the current one, so all of them see the events in the order they were added.
  void dispatch(Event<T> event) {
    outbox_.push_back(std::move(event));
    if (dispatching_) return;
    auto self = this->shared_from_this();  // a handler may drop the last controller handle
    dispatching_ = true;
    struct Reset {
      bool& flag;
      ~Reset() { flag = false; }
    } reset{dispatching_};
    while (!outbox_.empty()) {
      Event<T> next = std::move(outbox_.front());
      outbox_.pop_front();
      auto targets = subscriptions_;  // handlers may cancel or add listeners meanwhile
      for (auto& subscription : targets) subscription->enqueue(next);
    }
  }

  bool broadcast_;
  ControllerCallbacks<T> callbacks_;
  bool listened_ = false;
  bool closed_ = false;
  bool dispatching_ = false;
  std::deque<Event<T>> pendingBeforeListen_;
  std::deque<Event<T>> outbox_;
  std::vector<std::shared_ptr<ControllerSubscription<T>>> subscriptions_;
};

}  // namespace stream_detail

template <class T>
class Stream {
 public:
  using ValueType = T;

  explicit Stream(std::shared_ptr<stream_detail::Source<T>> source) : source_(std::move(source)) {}

  StreamSubscription<T> listen(StreamHandlers<T> handlers) const { return source_->listen(std::move(handlers)); }
  StreamSubscription<T> listen(std::function<void(const T&)> onData,
                               std::function<void(const CaughtError&)> onError = {},
                               std::function<void()> onDone = {}, bool cancelOnError = false) const {
    return listen(StreamHandlers<T>{std::move(onData), std::move(onError), std::move(onDone), cancelOnError});
  }
  bool isBroadcast() const { return source_->isBroadcast(); }

  // A broadcast stream that ends at once without a value.
  static Stream empty();
  // A single-subscription stream of one value, then done.
  static Stream value(T value);
  // A single-subscription stream of one error, then done.
  static Stream error(CaughtError error);
  // A broadcast stream that never gives anything.
  static Stream never();

  // Each value passed through `transform`; what it throws becomes an error event. Pause,
  // resume and cancel reach the source. Broadcast when the source is.
  template <class F, class U = std::invoke_result_t<F, const T&>>
  Stream<U> map(F transform) const;
  // Only the values `keep` accepts.
  template <class F>
  Stream<T> where(F keep) const;

 private:
  std::shared_ptr<stream_detail::Source<T>> source_;
};

// Feeds a stream. A copyable handle: copies feed the same stream. Callbacks are let go once no
// further listener can come (closed, or the single listener cancelled).
template <class T>
class StreamController {
 public:
  using Callbacks = stream_detail::ControllerCallbacks<T>;

  explicit StreamController(Callbacks callbacks = {})
      : state_(std::make_shared<stream_detail::ControllerState<T>>(false, std::move(callbacks))) {}
  static StreamController broadcast(Callbacks callbacks = {}) {
    return StreamController(std::make_shared<stream_detail::ControllerState<T>>(true, std::move(callbacks)));
  }

  Stream<T> stream() const { return Stream<T>(state_); }
  void add(T value) { state_->emit(std::move(value)); }
  void addError(CaughtError error) { state_->emit(std::move(error)); }
  void close() {
    if (!state_->isClosed()) state_->emit(stream_detail::DoneEvent{});
  }
  bool hasListener() const { return state_->hasListener(); }
  bool isClosed() const { return state_->isClosed(); }
  // Single-subscription only: no listener yet, or the listener is paused.
  bool isPaused() const { return state_->isPaused(); }

 private:
  explicit StreamController(std::shared_ptr<stream_detail::ControllerState<T>> state) : state_(std::move(state)) {}
  std::shared_ptr<stream_detail::ControllerState<T>> state_;
};

namespace stream_detail {

// A stream derived from another: each listen builds its own pipeline onto the source.
template <class T, class U>
class DerivedSource final : public Source<U> {
 public:
  // `forward` turns one source value into zero or one value of the derived stream.
  using Forward = std::function<void(const T&, StreamController<U>&)>;
  DerivedSource(Stream<T> source, Forward forward) : source_(std::move(source)), forward_(std::move(forward)) {}

  StreamSubscription<U> listen(StreamHandlers<U> handlers) override {
    struct Pipeline {
      StreamSubscription<T> upstream;
    };
    auto pipeline = std::make_shared<Pipeline>();
    ControllerCallbacks<U> callbacks;
    callbacks.onPause = [pipeline] { pipeline->upstream.pause(); };
    callbacks.onResume = [pipeline] { pipeline->upstream.resume(); };
    callbacks.onCancel = [pipeline] { pipeline->upstream.cancel(); };
    // The output's callbacks own the pipeline and the upstream handlers own the output; the
    // loop breaks when the output is cancelled or done (the controller lets its callbacks go).
    auto output = std::make_shared<StreamController<U>>(std::move(callbacks));
    auto subscription = output->stream().listen(std::move(handlers));
    Forward forward = forward_;
    pipeline->upstream = source_.listen(
        [output, forward](const T& value) {
          if (output->isClosed()) return;
          try {
            forward(value, *output);
          } catch (...) {
            output->addError(CaughtError::current("stream transform"));
          }
        },
        [output](const CaughtError& error) {
          if (!output->isClosed()) output->addError(error);
        },
        [output] { output->close(); });
    return subscription;
  }
  bool isBroadcast() const override { return source_.isBroadcast(); }

 private:
  Stream<T> source_;
  Forward forward_;
};

}  // namespace stream_detail

template <class T>
Stream<T> Stream<T>::empty() {
  auto controller = StreamController<T>::broadcast();
  controller.close();
  return controller.stream();
}

template <class T>
Stream<T> Stream<T>::value(T value) {
  StreamController<T> controller;
  controller.add(std::move(value));
  controller.close();
  return controller.stream();
}

template <class T>
Stream<T> Stream<T>::error(CaughtError error) {
  StreamController<T> controller;
  controller.addError(std::move(error));
  controller.close();
  return controller.stream();
}

template <class T>
Stream<T> Stream<T>::never() {
  return StreamController<T>::broadcast().stream();
}

template <class T>
template <class F, class U>
Stream<U> Stream<T>::map(F transform) const {
  return Stream<U>(std::make_shared<stream_detail::DerivedSource<T, U>>(
      *this, [transform](const T& value, StreamController<U>& out) { out.add(transform(value)); }));
}

template <class T>
template <class F>
Stream<T> Stream<T>::where(F keep) const {
  return Stream<T>(std::make_shared<stream_detail::DerivedSource<T, T>>(
      *this, [keep](const T& value, StreamController<T>& out) {
        if (keep(value)) out.add(value);
      }));
}

}  // namespace quorvel

#pragma once

// Every live cloud read goes through resilientStream: when the listener fails the stream reports
// it, waits (5 s doubling to 300 s, on Clock::current()) and listens again with a fresh source;
// only a "permission-denied" refusal ends it. The failure count starts over after a snapshot
// confirmed by the server, or after 60 seconds without an error.

#include "core/data/firestore/listener_verdict.h"
#include "core/data/firestore/snapshots.h"
#include "core/reporting/error_reporter.h"
#include "core/platform/clock.h"
#include "core/providers/stream.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

namespace quorvel {

// here: the stream reports a refusal itself; byRecord: the feature records it in
// RefusedListeners, which reports it once.
enum class RefusalReport { here, byRecord };

struct ResilientStreamOptions {
  bool forwardErrors = true;
  RefusalReport refusalReport = RefusalReport::here;
};

inline constexpr std::chrono::seconds kListenerHealthyAfter{60};

// For a snapshot: whether the server confirmed it (not served from the cache). Any other event
// gives no verdict.
template <class T>
std::optional<bool> confirmedByServer(const T& event) {
  if constexpr (std::is_same_v<T, cloud::DocumentSnapshot> || std::is_same_v<T, cloud::QuerySnapshot>) {
    return !event.metadata().fromCache;
  } else {
    return std::nullopt;
  }
}

namespace resilient_detail {

// One listening of the output: owned by the output's callbacks, so it lives until the output is
// cancelled or closed; source handlers and timers hold it weakly.
template <class T>
class Pipeline : public std::enable_shared_from_this<Pipeline<T>> {
 public:
  Pipeline(std::function<Stream<T>()> factory, std::string name, ResilientStreamOptions options)
      : factory_(std::move(factory)), name_(std::move(name)), options_(options) {}

  void attach(std::shared_ptr<StreamController<T>> output) { output_ = std::move(output); }

  void listen() {
    if (closed_) return;
    source_.cancel();
    health_ = Clock::current().startTimer(kListenerHealthyAfter, [weak = this->weak_from_this()] {
      if (auto self = weak.lock()) {
        self->failures_ = 0;
        self->health_.reset();
      }
    });
    std::weak_ptr<Pipeline> weak = this->weak_from_this();
    try {
      Stream<T> source = factory_();
      source_ = source.listen(
          [weak](const T& value) {
            if (auto self = weak.lock()) self->onData(value);
          },
          [weak](const CaughtError& error) {
            if (auto self = weak.lock()) self->onError(error);
          },
          {}, true);
      if (paused_) source_.pause();
    } catch (...) {
      onError(CaughtError::current(name_ + ": stream factory"));
    }
  }

  void pause() {
    paused_ = true;
    source_.pause();
  }
  void resume() {
    paused_ = false;
    source_.resume();
  }
  void cancel() {
    closed_ = true;
    retry_.reset();
    health_.reset();
    source_.cancel();
  }

 private:
  void onData(const T& value) {
    if (closed_) return;
    if (confirmedByServer(value) == std::optional<bool>(true)) {
      failures_ = 0;
      health_.reset();
    }
    output_->add(value);
  }

  void onError(const CaughtError& error) {
    if (closed_) return;
    auto keepAlive = this->shared_from_this();  // closing the output lets the pipeline go
    health_.reset();
    source_.cancel();
    retry_.reset();
    if (listenerVerdict(error.error) == ListenerVerdict::retry) {
      const auto delay = defaultResilientDelay(failures_);
      ++failures_;
      retry_ = Clock::current().startTimer(delay, [weak = this->weak_from_this()] {
        if (auto self = weak.lock()) {
          self->retry_.reset();
          self->listen();
        }
      });
      ErrorReporter::report(error.error, QString::fromStdString(error.stack),
                            QString::fromStdString(name_ + ": stream"));
      if (options_.forwardErrors) output_->addError(error);
      return;
    }
    if (options_.refusalReport == RefusalReport::here)
      ErrorReporter::report(error.error, QString::fromStdString(error.stack),
                            QString::fromStdString(name_ + ": stream refused"));
    closed_ = true;
    auto output = output_;
    output->addError(error);
    output->close();
  }

  std::function<Stream<T>()> factory_;
  std::string name_;
  ResilientStreamOptions options_;
  std::shared_ptr<StreamController<T>> output_;
  StreamSubscription<T> source_;
  std::unique_ptr<ClockTimer> retry_;
  std::unique_ptr<ClockTimer> health_;
  int failures_ = 0;
  bool closed_ = false;
  bool paused_ = false;
};

template <class T>
class ResilientSource final : public stream_detail::Source<T> {
 public:
  ResilientSource(std::function<Stream<T>()> factory, std::string name, ResilientStreamOptions options)
      : factory_(std::move(factory)), name_(std::move(name)), options_(options) {}

  StreamSubscription<T> listen(StreamHandlers<T> handlers) override {
    auto pipeline = std::make_shared<Pipeline<T>>(factory_, name_, options_);
    typename StreamController<T>::Callbacks callbacks;
    callbacks.onListen = [pipeline] { pipeline->listen(); };
    callbacks.onPause = [pipeline] { pipeline->pause(); };
    callbacks.onResume = [pipeline] { pipeline->resume(); };
    callbacks.onCancel = [pipeline] { pipeline->cancel(); };
    auto output = std::make_shared<StreamController<T>>(std::move(callbacks));
    pipeline->attach(output);
    return output->stream().listen(std::move(handlers));
  }
  bool isBroadcast() const override { return false; }

 private:
  std::function<Stream<T>()> factory_;
  std::string name_;
  ResilientStreamOptions options_;
};

}  // namespace resilient_detail

// A single-subscription stream of the source's events; `factory` is called anew for every
// listen. `name` makes the report contexts: name + ": stream" for a failure,
// name + ": stream refused" for a refusal reported here.
template <class T>
Stream<T> resilientStream(std::function<Stream<T>()> factory, std::string name, ResilientStreamOptions options = {}) {
  return Stream<T>(
      std::make_shared<resilient_detail::ResilientSource<T>>(std::move(factory), std::move(name), options));
}

}  // namespace quorvel

#pragma once

#include "core/errors/exceptions.h"
#include "core/providers/caught_error.h"

#include <concepts>
#include <memory>
#include <optional>
#include <utility>

namespace quorvel {

enum class AsyncKind { loading, data, error };

// The state of a value computed asynchronously or read from a stream: loading, data or error.
// A loading or error state may keep the last value (and a loading state the last error), so a
// screen can go on showing what it had while a provider is recomputed:
//   - a rebuild because something watched changed gives loading with the last outcome kept
//     (isReloading());
//   - a refresh on request keeps the last data or error kind with the loading flag set;
//   - a stream error after data gives an error that keeps the last value.
template <class T>
class AsyncValue {
 public:
  using ValueType = T;

  static AsyncValue loading() { return AsyncValue(AsyncKind::loading, std::nullopt, nullptr, true); }
  static AsyncValue data(T value) { return AsyncValue(AsyncKind::data, std::move(value), nullptr, false); }
  static AsyncValue error(CaughtError error) {
    if (!error.error) throw ArgumentError("An async error needs an error.");
    return AsyncValue(AsyncKind::error, std::nullopt, std::make_shared<const CaughtError>(std::move(error)), false);
  }
  static AsyncValue error(std::exception_ptr error, std::string stack = {}) {
    return AsyncValue::error(CaughtError{std::move(error), std::move(stack)});
  }

  AsyncKind kind() const { return kind_; }
  bool hasValue() const { return value_.has_value(); }
  bool hasError() const { return error_ != nullptr; }
  // Set on the loading kind, and on a data or error kind while it is being refreshed on request.
  bool isLoading() const { return isLoading_; }
  // Recomputed because something it depends on changed, with the last outcome kept.
  bool isReloading() const { return kind_ == AsyncKind::loading && isLoading_ && (hasValue() || hasError()); }
  // Refreshed on request: a data or error kind with the loading flag set.
  bool isRefreshing() const { return kind_ != AsyncKind::loading && isLoading_; }

  // The held value; a StateError when there is none (check hasValue() first).
  const T& value() const {
    if (!value_) throw StateError("The async value holds no value.");
    return *value_;
  }
  const T* valueOrNull() const { return value_ ? &*value_ : nullptr; }
  // The held error with its stack; a StateError when there is none.
  const CaughtError& error() const {
    if (!error_) throw StateError("The async value holds no error.");
    return *error_;
  }
  const CaughtError* errorOrNull() const { return error_.get(); }

  // This value with what `previous` held carried over, as the container does when a provider
  // is rebuilt (isRefresh false) or refreshed on request (isRefresh true), or when an error
  // follows data.
  AsyncValue copyWithPrevious(const AsyncValue& previous, bool isRefresh = false) const {
    switch (kind_) {
      case AsyncKind::data:
        return *this;
      case AsyncKind::error: {
        AsyncValue result = *this;
        if (!result.value_ && previous.value_) result.value_ = previous.value_;
        return result;
      }
      case AsyncKind::loading:
        break;
    }
    if (isRefresh && previous.kind_ != AsyncKind::loading) {
      AsyncValue result = previous;
      result.isLoading_ = true;
      return result;
    }
    return AsyncValue(AsyncKind::loading, previous.value_, previous.error_, true);
  }

  // Same kind, flag, error object and value (values compared when T has ==).
  friend bool operator==(const AsyncValue& a, const AsyncValue& b) {
    if (a.kind_ != b.kind_ || a.isLoading_ != b.isLoading_ || a.hasValue() != b.hasValue() ||
        a.hasError() != b.hasError())
      return false;
    if (a.error_ && a.error_->error != b.error_->error) return false;
    if (!a.value_) return true;
    if constexpr (std::equality_comparable<T>) {
      return *a.value_ == *b.value_;
    } else {
      return false;
    }
  }

 private:
  AsyncValue(AsyncKind kind, std::optional<T> value, std::shared_ptr<const CaughtError> error, bool isLoading)
      : kind_(kind), value_(std::move(value)), error_(std::move(error)), isLoading_(isLoading) {}

  AsyncKind kind_;
  std::optional<T> value_;
  std::shared_ptr<const CaughtError> error_;
  bool isLoading_;
};

}  // namespace quorvel

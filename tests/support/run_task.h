#pragma once

#include <QCoroTask>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace quorvel::testing {

// Runs a coroutine to completion on a nested event loop and gives its result or rethrows its
// error. QCoro::waitFor never returns for a task that throws, so a failing test would hang.
template <typename T>
T runTask(QCoro::Task<T> task) {
  std::exception_ptr error;
  if constexpr (std::is_void_v<T>) {
    auto catching = [](QCoro::Task<void> inner, std::exception_ptr* out) -> QCoro::Task<void> {
      try {
        co_await std::move(inner);
      } catch (...) {
        *out = std::current_exception();
      }
    };
    QCoro::waitFor(catching(std::move(task), &error));
    if (error) std::rethrow_exception(error);
  } else {
    std::optional<T> result;
    auto catching = [](QCoro::Task<T> inner, std::optional<T>* out, std::exception_ptr* err) -> QCoro::Task<void> {
      try {
        out->emplace(co_await std::move(inner));
      } catch (...) {
        *err = std::current_exception();
      }
    };
    QCoro::waitFor(catching(std::move(task), &result, &error));
    if (error) std::rethrow_exception(error);
    return std::move(*result);
  }
}

}  // namespace quorvel::testing

#pragma once

#include <exception>
#include <string>

namespace quorvel {

// An error as it was caught, with the stack text of where it was caught. The stack is a short
// text naming the place (C++ has no portable stack traces); errors travel unchanged in `error`.
struct CaughtError {
  std::exception_ptr error;
  std::string stack;

  // The current exception; call inside a catch block.
  static CaughtError current(std::string stack = {}) { return {std::current_exception(), std::move(stack)}; }
  // The current exception, with a provider's wrapper taken off: an error that travels from one
  // provider to the next stays the error that was raised.
  static CaughtError currentUnwrapped(std::string stack = {});

  template <class E>
  static CaughtError of(E exception, std::string stack = {}) {
    return {std::make_exception_ptr(std::move(exception)), std::move(stack)};
  }

  [[noreturn]] void rethrow() const { std::rethrow_exception(error); }
  // The error's what() text, or "unknown error" for a throw of a non-exception type.
  std::string message() const;
};

}  // namespace quorvel

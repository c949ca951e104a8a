#pragma once

#include <stdexcept>
#include <string>

namespace quorvel {

// An error whose message is shown to staff unchanged. The base of every user-facing error.
class FriendlyMessageException : public std::runtime_error {
 public:
  explicit FriendlyMessageException(const std::string& message) : std::runtime_error(message) {}
  // Whether the error still deserves a crash report after it was shown to a person.
  virtual bool reportWhenShown() const { return false; }
};

// Stored data that does not read back ("missing <key>", "<key> is not a UTC time", ...).
class FormatException : public std::runtime_error {
 public:
  explicit FormatException(const std::string& message) : std::runtime_error(message) {}
};

// A broken invariant: the program reached a state it must not be in.
class StateError : public std::logic_error {
 public:
  explicit StateError(const std::string& message) : std::logic_error(message) {}
};

// A programming error: a caller passed a value the callee never accepts.
class ArgumentError : public std::invalid_argument {
 public:
  explicit ArgumentError(const std::string& message) : std::invalid_argument(message) {}
};

}  // namespace quorvel

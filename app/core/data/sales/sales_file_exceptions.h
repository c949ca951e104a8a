#pragma once

#include "core/errors/exceptions.h"

#include <exception>
#include <optional>
#include <string>

namespace quorvel {

// A sales file of this restaurant and mode is held aside as unreadable: no file opens until
// someone starts new sales records.
class SalesFileSetAsideException : public FriendlyMessageException {
 public:
  SalesFileSetAsideException(bool training, const std::string& message)
      : FriendlyMessageException(message), training_(training) {}
  bool training() const { return training_; }

 private:
  bool training_;
};

// The training flag of a file that was set aside; none for any other error (or none).
inline std::optional<bool> setAsideTrainingOf(const std::exception_ptr& error) {
  if (!error) return std::nullopt;
  try {
    std::rethrow_exception(error);
  } catch (const SalesFileSetAsideException& setAside) {
    return setAside.training();
  } catch (...) {
  }
  return std::nullopt;
}

// Copying or moving an unusable sales file failed; nothing that the next attempt can't redo changed.
class SalesFileNotSetAsideException : public FriendlyMessageException {
 public:
  using FriendlyMessageException::FriendlyMessageException;
};

}  // namespace quorvel

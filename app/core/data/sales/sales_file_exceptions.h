#pragma once

#include "core/errors/exceptions.h"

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

// Copying or moving an unusable sales file failed; nothing that the next attempt can't redo changed.
class SalesFileNotSetAsideException : public FriendlyMessageException {
 public:
  using FriendlyMessageException::FriendlyMessageException;
};

}  // namespace quorvel

#pragma once

#include "core/errors/exceptions.h"

namespace quorvel {

// A cloud write refused because the till is offline; nothing was sent or queued.
class OfflineSubmitException : public FriendlyMessageException {
 public:
  OfflineSubmitException() : FriendlyMessageException("No internet connection. Check your network and try again.") {}
};

}  // namespace quorvel

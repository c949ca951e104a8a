#pragma once

#include "core/errors/exceptions.h"

namespace quorvel {

// A cloud function's refusal: the server's own message, or the caller's fallback text when the
// server gave none that staff could read. Shown unchanged.
class CloudFunctionException : public FriendlyMessageException {
 public:
  using FriendlyMessageException::FriendlyMessageException;
};

}  // namespace quorvel

#pragma once

#include "core/errors/exceptions.h"

namespace quorvel {

// What a live sales query gives when its read fails; the stream stays open.
class SalesReadFailure : public FriendlyMessageException {
 public:
  SalesReadFailure() : FriendlyMessageException("Couldn't read sales records.") {}
};

}  // namespace quorvel

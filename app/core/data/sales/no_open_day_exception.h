#pragma once

#include "core/errors/exceptions.h"

namespace quorvel {

// A sale was attempted while no business day is open in the real sales file.
class NoOpenDayException : public FriendlyMessageException {
 public:
  NoOpenDayException() : FriendlyMessageException("Cash in to start taking orders.") {}
};

}  // namespace quorvel

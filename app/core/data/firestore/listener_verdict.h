#pragma once

// How a failed cloud listener is treated: listened to again after a growing pause, or given up
// when the server refused it for lack of permission.

#include <chrono>
#include <exception>

namespace quorvel {

enum class ListenerVerdict { retry, refused };

// refused for a CloudException with the code "permission-denied"; retry for anything else.
ListenerVerdict listenerVerdict(const std::exception_ptr& error);

// The pause before the next listen after `failures` failures in a row:
// min(5 s x 2^min(n, 6), 300 s), so 5, 10, 20, 40, 80, 160, then 300 seconds.
std::chrono::seconds defaultResilientDelay(int failures);

}  // namespace quorvel

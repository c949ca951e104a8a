/*
 * Sorts listener errors into retry or refused and computes the pause between retries; both
 * functions are stateless, so the caller keeps the failure count.
 */
#include "core/data/firestore/listener_verdict.h"

#include "core/errors/error_types.h"

#include <algorithm>

namespace quorvel {

ListenerVerdict listenerVerdict(const std::exception_ptr& error) {
  // Rethrowing a null exception_ptr is undefined behaviour, so it is answered first.
  if (!error) return ListenerVerdict::retry;
  try {
    std::rethrow_exception(error);
  } catch (const CloudException& e) {
    return e.code() == "permission-denied" ? ListenerVerdict::refused : ListenerVerdict::retry;
  } catch (...) {
    return ListenerVerdict::retry;
  }
}

std::chrono::seconds defaultResilientDelay(int failures) {
  // The clamp keeps the shift valid for negative or large counts; six doublings give 320, which
  // the cap cuts to 300.
  const int doublings = std::clamp(failures, 0, 6);
  return std::min(std::chrono::seconds(5 * (1 << doublings)), std::chrono::seconds(300));
}

}  // namespace quorvel

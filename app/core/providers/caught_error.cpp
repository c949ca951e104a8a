/*
 * Inspects exceptions by rethrowing them, to strip nested provider wrappers and to read their
 * text.
 */
#include "core/providers/caught_error.h"

#include "core/errors/error_types.h"

#include <stdexcept>

namespace quorvel {

CaughtError CaughtError::currentUnwrapped(std::string stack) {
  std::exception_ptr error = std::current_exception();
  while (error) {
    try {
      std::rethrow_exception(error);
    } catch (const ProviderException& wrapped) {
      // A wrapper with no inner error is itself kept, so the result stays non-null.
      if (!wrapped.inner()) break;
      error = wrapped.inner();
    } catch (...) {
      break;
    }
  }
  return {error, std::move(stack)};
}

std::string CaughtError::message() const {
  // Rethrowing a null pointer is undefined behaviour, so this check comes first.
  if (!error) return "no error";
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

}  // namespace quorvel

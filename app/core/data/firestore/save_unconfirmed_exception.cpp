/*
 * Names the reasons a save went unconfirmed, waits for an abandoned save to settle, and sorts a
 * caught error into unknown or refused.
 */
#include "core/data/firestore/save_unconfirmed_exception.h"

namespace quorvel {

const char* saveUnconfirmedWhyName(SaveUnconfirmedWhy why) {
  switch (why) {
    case SaveUnconfirmedWhy::connectionLost:
      return "connectionLost";
    case SaveUnconfirmedWhy::serverUnreachable:
      return "serverUnreachable";
    case SaveUnconfirmedWhy::retried:
      return "retried";
    case SaveUnconfirmedWhy::couldNotAsk:
      return "couldNotAsk";
  }
  return "";
}

// Completes at once when there is nothing to wait for.
QCoro::Task<void> SaveUnconfirmedException::settled() const {
  if (settled_) co_await settled_->future();
}

// The message reads the reason before the exception is moved into the member, because the base
// class is initialized first.
SaveDidNotLandException::SaveDidNotLandException(SaveUnconfirmedException unconfirmed)
    : std::runtime_error(std::string("SaveDidNotLandException: the server has no trace of the save (") +
                         saveUnconfirmedWhyName(unconfirmed.why()) + ")"),
      unconfirmed_(std::move(unconfirmed)) {}

// Only SaveUnconfirmedException counts as unknown; a null pointer or any other exception,
// SaveDidNotLandException included, gives refused.
SaveOutcome saveOutcomeOf(const std::exception_ptr& error) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const SaveUnconfirmedException&) {
    return SaveOutcome::unknown;
  } catch (...) {
  }
  return SaveOutcome::refused;
}

}  // namespace quorvel

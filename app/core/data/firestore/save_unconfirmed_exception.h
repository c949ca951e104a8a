#pragma once

#include "core/errors/exceptions.h"
#include "core/providers/caught_error.h"
#include "core/providers/completer.h"

#include <QCoroTask>

#include <memory>
#include <optional>

namespace quorvel {

enum class SaveUnconfirmedWhy { connectionLost, serverUnreachable, retried, couldNotAsk };

const char* saveUnconfirmedWhyName(SaveUnconfirmedWhy why);

// A cloud save whose outcome is not known: it may or may not have landed. Shown to staff with a
// fixed text, and still reported (the write may be lost).
class SaveUnconfirmedException : public FriendlyMessageException {
 public:
  // `refusal`: the body's own friendly refusal in the last run of a retried transaction.
  // `settled`: completes when the abandoned transaction has ended (none: already ended).
  explicit SaveUnconfirmedException(SaveUnconfirmedWhy why, std::optional<CaughtError> refusal = std::nullopt,
                                    std::optional<Completer<bool>> settled = std::nullopt)
      : FriendlyMessageException("Couldn't confirm the save. Check your network and try again."),
        why_(why),
        refusal_(std::move(refusal)),
        settled_(std::move(settled)) {}

  bool reportWhenShown() const override { return true; }
  SaveUnconfirmedWhy why() const { return why_; }
  const std::optional<CaughtError>& refusal() const { return refusal_; }
  // Waits until the abandoned transaction has ended, whatever its outcome.
  QCoro::Task<void> settled() const;

 private:
  SaveUnconfirmedWhy why_;
  std::optional<CaughtError> refusal_;
  std::optional<Completer<bool>> settled_;
};

// The server has no trace of an unconfirmed save. Not shown as is: the error texts decide.
class SaveDidNotLandException : public std::runtime_error {
 public:
  explicit SaveDidNotLandException(SaveUnconfirmedException unconfirmed);
  const SaveUnconfirmedException& unconfirmed() const { return unconfirmed_; }

 private:
  SaveUnconfirmedException unconfirmed_;
};

// How a caller classes a failed save: unknown (it may have landed) or refused (nothing written).
enum class SaveOutcome { refused, unknown };
SaveOutcome saveOutcomeOf(const std::exception_ptr& error);

}  // namespace quorvel

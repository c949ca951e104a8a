/*
 * Runs a transaction body online and sorts the outcome into success, a sure failure or a
 * SaveUnconfirmedException. Each call to run() has its own SaveState: it waits for the first
 * connection status, starts the transaction detached, then waits for whichever comes first, the
 * transaction's end or a lost connection. confirm() and settle() wrap run() and resolve unsure
 * outcomes by asking whether the write is in place. The coroutines are static and take the writer
 * as a shared_ptr, so it stays alive while they are suspended.
 */
#include "core/data/firestore/online_writer.h"

#include "core/data/firestore/transaction_write.h"
#include "core/errors/error_types.h"
#include "core/providers/known.h"

#include <array>
#include <string_view>

namespace quorvel {

namespace {

// Codes by which the server says no for sure: nothing was written.
bool isDefiniteRefusal(const std::exception_ptr& error) {
  static constexpr std::array<std::string_view, 9> codes{
      "permission-denied", "failed-precondition", "invalid-argument", "not-found",         "already-exists",
      "aborted",           "out-of-range",        "unauthenticated",  "resource-exhausted"};
  try {
    std::rethrow_exception(error);
  } catch (const CloudException& e) {
    return std::find(codes.begin(), codes.end(), e.code()) != codes.end();
  } catch (...) {
    return false;
  }
}

// Keeps only errors that carry a message for the user; others become nullopt, so settle() does not
// treat them as a refusal.
std::optional<CaughtError> friendlyOnly(const std::optional<CaughtError>& error) {
  if (!error) return std::nullopt;
  try {
    error->rethrow();
  } catch (const FriendlyMessageException&) {
    return error;
  } catch (...) {
  }
  return std::nullopt;
}

// One save's bookkeeping, shared with the transaction that may outlive the call.
struct SaveState {
  // Completed once, by the first status, by a stream error or by the stream closing before any
  // status came.
  Completer<bool> firstStatus;  // true: online
  Completer<bool> decided;      // true: the transaction ended; false: the connection was lost
  Completer<bool> transactionEnded;
  std::optional<CaughtError> transactionError;
  std::optional<CaughtError> lastBodyError;
  int attempts = 0;
  bool lost = false;
  StreamSubscription<ConnectionStatus> connection;
};

// The callbacks hold the state weakly, because the state owns the subscription that holds them;
// strong pointers would form a cycle.
void subscribe(const std::shared_ptr<SaveState>& state, const Stream<ConnectionStatus>& changes) {
  std::weak_ptr<SaveState> weak = state;
  state->connection = changes.listen(
      [weak](const ConnectionStatus& status) {
        auto s = weak.lock();
        if (!s) return;
        if (!s->firstStatus.isCompleted()) {
          s->firstStatus.complete(status == ConnectionStatus::online);
        } else if (status == ConnectionStatus::offline && !s->lost) {
          s->lost = true;
          if (!s->decided.isCompleted()) s->decided.complete(false);
        }
      },
      [weak](const CaughtError& error) {
        auto s = weak.lock();
        if (s && !s->firstStatus.isCompleted()) s->firstStatus.completeError(error);
      },
      [weak] {
        auto s = weak.lock();
        if (s && !s->firstStatus.isCompleted())
          s->firstStatus.completeError(CaughtError::of(ConnectionNeverKnownException(), "connection status"));
      });
}

// The transaction runner may call the body several times. Counting the calls tells run() whether
// an earlier attempt could have been committed.
QCoro::Task<void> runBodyCounting(std::shared_ptr<SaveState> state, OnlineWriter::Body body, SetUpWrite& write) {
  ++state->attempts;
  // Cleared on each attempt, so an error left here belongs to the last one and not to an attempt
  // that was retried.
  state->lastBodyError.reset();
  try {
    co_await body(write);
  } catch (...) {
    state->lastBodyError = CaughtError::current("online write body");
    throw;
  }
}

// Runs apart from the call: an abandoned transaction goes on until it ends.
QCoro::Task<void> runTransaction(std::shared_ptr<SaveState> state, OnlineWriter::TransactionRunner runner,
                                 OnlineWriter::Body body) {
  try {
    // The lambda is not itself a coroutine: it passes copies of its captures to runBodyCounting(),
    // whose frame then owns them even if the lambda is destroyed.
    OnlineWriter::Body counted = [state, body](SetUpWrite& write) { return runBodyCounting(state, body, write); };
    auto transaction = runner(std::move(counted));
    co_await transaction;
  } catch (...) {
    state->transactionError = CaughtError::current("online write transaction");
  }
  // transactionError is set before either completer fires, since run() reads it as soon as decided
  // completes. After a lost connection decided is already false, and only transactionEnded reports
  // the end.
  state->transactionEnded.complete(true);
  if (!state->decided.isCompleted()) state->decided.complete(true);
}

QCoro::Task<void> waitFirstStatus(std::shared_ptr<SaveState> state) {
  const bool online = co_await state->firstStatus.future();
  if (!online) throw OfflineSubmitException();
}

}  // namespace

std::shared_ptr<OnlineWriter> OnlineWriter::create(ConnectionFn connection, TransactionRunner transaction,
                                                   ServerCheck serverHas) {
  return std::shared_ptr<OnlineWriter>(
      new OnlineWriter(std::move(connection), std::move(transaction), std::move(serverHas)));
}

QCoro::Task<void> OnlineWriter::saveVoid(Body body) { return run(shared_from_this(), std::move(body)); }

QCoro::Task<void> OnlineWriter::run(std::shared_ptr<OnlineWriter> self, Body body) {
  auto state = std::make_shared<SaveState>();
  subscribe(state, self->connection_());
  try {
    auto first = waitFirstStatus(state);
    co_await first;
  } catch (...) {
    state->connection.cancel();
    throw;
  }

  // A QCoro task starts at once and keeps running when its Task object is dropped, so the call is
  // not awaited. That lets run() return on a lost connection while the transaction goes on, with
  // the shared state kept alive by its frame.
  runTransaction(state, self->transaction_, std::move(body));  // runs on by itself
  const bool ended = co_await state->decided.future();
  state->connection.cancel();

  // The transaction may still be running here, so transactionError is not consulted; the exception
  // carries transactionEnded for callers that want to wait for it.
  if (!ended) throw SaveUnconfirmedException(SaveUnconfirmedWhy::connectionLost, std::nullopt, state->transactionEnded);
  if (!state->transactionError) co_return;
  const CaughtError& failure = *state->transactionError;
  // This comes before the two checks below because a rerun makes even a clear error doubtful. For
  // example, attempt 1 commits but its answer is lost, then attempt 2 finds the record present and
  // refuses: the refusal is real, yet the save landed.
  if (state->attempts >= 2)
    throw SaveUnconfirmedException(SaveUnconfirmedWhy::retried, friendlyOnly(state->lastBodyError));
  // With a single attempt, an error from the body means that it never reached the commit, so the
  // body's own error is passed on.
  if (state->lastBodyError) state->lastBodyError->rethrow();
  if (isDefiniteRefusal(failure.error)) failure.rethrow();
  throw SaveUnconfirmedException(SaveUnconfirmedWhy::serverUnreachable);
}

QCoro::Task<void> OnlineWriter::saveAndConfirm(Body body, cloud::DocumentReference document) {
  return confirm(shared_from_this(), std::move(body), std::move(document));
}

QCoro::Task<void> OnlineWriter::confirm(std::shared_ptr<OnlineWriter> self, Body body,
                                        cloud::DocumentReference document) {
  // Stored outside the handler because C++ does not allow co_await inside a catch block. Other
  // errors, such as being offline or a definite refusal, pass straight to the caller.
  std::optional<SaveUnconfirmedException> unconfirmed;
  try {
    auto save = run(self, std::move(body));
    co_await save;
    co_return;
  } catch (const SaveUnconfirmedException& e) {
    unconfirmed = e;
  }
  // A transaction abandoned on a lost connection can still commit, so the question waits for it to
  // end; asked sooner, it could report a save missing that lands a moment later.
  co_await unconfirmed->settled();
  bool landed = false;
  try {
    auto question = self->serverHas_(document);
    landed = co_await question;
  } catch (...) {
    throw SaveUnconfirmedException(SaveUnconfirmedWhy::couldNotAsk);
  }
  if (!landed) throw SaveDidNotLandException(*unconfirmed);
}

QCoro::Task<void> OnlineWriter::saveSettling(Body body, std::function<QCoro::Task<bool>()> settleCheck) {
  return settle(shared_from_this(), std::move(body), std::move(settleCheck));
}

// Like confirm(), but for a body that may refuse because its own earlier attempt succeeded; the
// caller's settleCheck decides which happened.
QCoro::Task<void> OnlineWriter::settle(std::shared_ptr<OnlineWriter> self, Body body,
                                       std::function<QCoro::Task<bool>()> settleCheck) {
  std::optional<SaveUnconfirmedException> unconfirmed;
  try {
    auto save = run(self, std::move(body));
    co_await save;
    co_return;
  } catch (const SaveUnconfirmedException& e) {
    // Without a friendly refusal to judge, the unconfirmed error goes on unchanged and settleCheck
    // is not called.
    if (!e.refusal()) throw;
    unconfirmed = e;
  }
  co_await unconfirmed->settled();
  bool inPlace = false;
  try {
    auto question = settleCheck();
    inPlace = co_await question;
  } catch (...) {
    throw SaveUnconfirmedException(SaveUnconfirmedWhy::couldNotAsk);
  }
  // When the change is in place the refusal came from the save's own rerun, so the call succeeds;
  // otherwise the user gets the body's message.
  if (!inPlace) unconfirmed->refusal()->rethrow();
}

QCoro::Task<void> OnlineWriter::ensureOnline() { return online(shared_from_this()); }

// Uses only the first-status part of SaveState and starts no transaction. The answer holds for
// that moment, so run() makes its own check again.
QCoro::Task<void> OnlineWriter::online(std::shared_ptr<OnlineWriter> self) {
  auto state = std::make_shared<SaveState>();
  subscribe(state, self->connection_());
  try {
    auto first = waitFirstStatus(state);
    co_await first;
  } catch (...) {
    state->connection.cancel();
    throw;
  }
  state->connection.cancel();
}

}  // namespace quorvel

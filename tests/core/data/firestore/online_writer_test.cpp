/*
 * Tests what a save comes to: saved, refused or unconfirmed, and how an unconfirmed one is settled
 * afterwards. The fixture builds an OnlineWriter over fakes for the connection status, the
 * transaction runner and the question put to the server. A test sets the fakes, makes the writer
 * and runs the returned task, pumping the event loop in between where timing matters. The runner
 * and the check point into the fixture, so a fake assigned later is also met by an existing
 * writer.
 */
#include "core/data/firestore/online_writer.h"
#include "core/errors/error_types.h"
#include "core/providers/known.h"

#include <QCoreApplication>
#include <QCoroTask>

#include "support/run_task.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using Status = AsyncValue<ConnectionStatus>;

// The body runs `runs` times (each on a fresh write), then the transaction waits for `hold`
// when set, then fails with `failWith` or with the body's last error.
struct FakeTransactions {
  int runs = 1;
  std::optional<CaughtError> failWith;
  std::optional<Completer<bool>> hold;
  int calls = 0;
  bool ended = false;

  OnlineWriter::TransactionRunner runner() {
    return [this](OnlineWriter::Body body) { return run(this, std::move(body)); };
  }
  // Static, with the fake and the body as parameters: the coroutine frame keeps its own copies of
  // them, so they stay valid while it waits on `hold`, even if the runner's lambda is gone.
  static QCoro::Task<void> run(FakeTransactions* self, OnlineWriter::Body body) {
    ++self->calls;
    std::exception_ptr last;
    for (int i = 0; i < self->runs; ++i) {
      DryRunWrite write;
      // Only the final run's outcome counts: a body that throws on run 1 of 2 and passes on run 2
      // leaves no error here.
      last = nullptr;
      try {
        co_await body(write);
      } catch (...) {
        last = std::current_exception();
      }
    }
    if (self->hold) co_await self->hold->future();
    self->ended = true;
    if (self->failWith) self->failWith->rethrow();
    if (last) std::rethrow_exception(last);
  }
};

struct ServerAnswers {
  std::optional<bool> has;  // none: the question fails
  int asked = 0;
  OnlineWriter::ServerCheck check() {
    return [this](cloud::DocumentReference) -> QCoro::Task<bool> {
      ++asked;
      // Throws instead of answering false, since false means the server was reached and has no
      // trace of the save.
      if (!has) throw CloudException("unavailable", "");
      co_return *has;
    };
  }
};

class OnlineWriterTest : public ::testing::Test {
 protected:
  Status current = Status::data(ConnectionStatus::online);
  StreamController<Status> later = StreamController<Status>::broadcast();
  FakeTransactions transactions;
  ServerAnswers server;

  std::shared_ptr<OnlineWriter> writer() {
    return OnlineWriter::create([this] { return connectionChanges(current, later.stream()); },
                                transactions.runner(), server.check());
  }
  static OnlineWriter::Body body(std::function<void(int run)> onRun = {}) {
    // Copies of the body share this count, so it goes on through re-runs. A loop needs a new body
    // each round for `onRun` to see run 1 again.
    auto runs = std::make_shared<int>(0);
    return [onRun, runs](SetUpWrite& write) -> QCoro::Task<void> {
      ++*runs;
      if (onRun) onRun(*runs);
      write.put(cloud::DocumentReference(), {});
      co_return;
    };
  }
};

// Returns a copy of the exception, or nothing when `fn` returns normally; an exception of another
// type passes through to the test.
template <class E>
std::optional<E> caught(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const E& e) {
    return e;
  }
  return std::nullopt;
}

TEST_F(OnlineWriterTest, RefusesOfflineAtOnceWithoutATransaction) {
  current = Status::data(ConnectionStatus::offline);
  auto w = writer();
  EXPECT_THROW(testing::runTask(w->saveVoid(body())), OfflineSubmitException);
  EXPECT_THROW(testing::runTask(w->ensureOnline()), OfflineSubmitException);
  EXPECT_EQ(transactions.calls, 0);
}

TEST_F(OnlineWriterTest, WaitsForALoadingStatusAndFailsWhenItNeverAnswers) {
  current = Status::loading();
  auto w = writer();
  auto task = w->save([](SetUpWrite&) -> QCoro::Task<int> { co_return 42; });
  QCoreApplication::processEvents();
  EXPECT_EQ(transactions.calls, 0);
  later.add(Status::data(ConnectionStatus::online));
  EXPECT_EQ(testing::runTask(std::move(task)), 42);

  // `current` is still loading, as the online event went only to the stream, so this save waits
  // again and closing the stream ends its chance of an answer.
  auto never = w->saveVoid(body());
  later.close();
  EXPECT_THROW(testing::runTask(std::move(never)), ConnectionNeverKnownException);
}

TEST_F(OnlineWriterTest, TellsSavedRefusedAndUnconfirmedApart) {
  // A failure counts as a refusal only where nothing can have been written. After a single run
  // that holds for a throw from the body and for codes such as permission-denied; once the body
  // has run again, an earlier attempt may have landed, so the expected outcome is "retried".
  const struct {
    const char* name;
    int runs;
    std::optional<CaughtError> failWith;
    int bodyThrowsOnRun;  // 0: never
    std::string expected;  // "saved", "body", a cloud code, or an unconfirmed reason
  } cases[] = {
      {"saved", 1, std::nullopt, 0, "saved"},
      {"refused by the body", 1, std::nullopt, 1, "body"},
      {"refused by the server", 1, CaughtError::of(CloudException("permission-denied", "")), 0, "permission-denied"},
      {"a missing document", 1, CaughtError::of(CloudException("not-found", "")), 0, "not-found"},
      {"unreachable", 1, CaughtError::of(CloudException("unavailable", "")), 0, "serverUnreachable"},
      {"timed out", 1, CaughtError::of(CloudException("deadline-exceeded", "")), 0, "serverUnreachable"},
      {"any other failure", 1, CaughtError::of(std::runtime_error("boom")), 0, "serverUnreachable"},
      {"re-run then refused by the body", 2, std::nullopt, 2, "retried"},
      {"re-run then aborted", 5, CaughtError::of(CloudException("aborted", "")), 0, "retried"},
  };
  for (const auto& c : cases) {
    transactions = FakeTransactions{c.runs, c.failWith};
    auto w = writer();
    const int throwOn = c.bodyThrowsOnRun;
    auto b = body([throwOn](int run) {
      // Runs count from 1, so 0 never matches. With 2 runs and `throwOn` 2, run 1 passes and the
      // error of run 2 is rethrown after the loop.
      if (run == throwOn) throw FriendlyMessageException("That name is already in use.");
    });
    std::string outcome = "saved";
    try {
      testing::runTask(w->saveVoid(b));
    } catch (const SaveUnconfirmedException& e) {
      outcome = saveUnconfirmedWhyName(e.why());
      EXPECT_EQ(std::string(e.what()), "Couldn't confirm the save. Check your network and try again.");
      EXPECT_EQ(saveOutcomeOf(std::current_exception()), SaveOutcome::unknown);
      if (c.bodyThrowsOnRun) {
        ASSERT_TRUE(e.refusal()) << c.name;
        EXPECT_EQ(e.refusal()->message(), "That name is already in use.");
      }
    } catch (const CloudException& e) {
      outcome = e.code();
      EXPECT_EQ(saveOutcomeOf(std::current_exception()), SaveOutcome::refused);
    } catch (const FriendlyMessageException& e) {
      outcome = "body";
      EXPECT_EQ(std::string(e.what()), "That name is already in use.");
    }
    EXPECT_EQ(outcome, c.expected) << c.name;
  }
}

TEST_F(OnlineWriterTest, ALostConnectionIsUnconfirmedAtOnceAndConfirmedAfterItSettles) {
  for (const std::optional<bool> landed : {std::optional<bool>(true), std::optional<bool>(false), std::optional<bool>()}) {
    later = StreamController<Status>::broadcast();
    transactions = FakeTransactions{};
    Completer<bool> hold;
    // The fake waits on this copy, and completing the local `hold` further down releases it: both
    // stand for one future.
    transactions.hold = hold;
    server = ServerAnswers{landed};
    auto w = writer();
    auto task = w->saveAndConfirm(body(), cloud::DocumentReference());
    QCoreApplication::processEvents();
    // The pump above lets the transaction start and reach `hold`; a loss from here on leaves open
    // whether the write landed.
    later.add(Status::data(ConnectionStatus::offline));
    QCoreApplication::processEvents();
    EXPECT_EQ(server.asked, 0);  // waits for the abandoned transaction first
    // No online status follows: the end of the abandoned transaction is what lets the question go
    // out.
    hold.complete(true);
    if (landed == std::optional<bool>(true)) {
      EXPECT_NO_THROW(testing::runTask(std::move(task)));
    } else if (landed == std::optional<bool>(false)) {
      auto e = caught<SaveDidNotLandException>([&] { testing::runTask(std::move(task)); });
      ASSERT_TRUE(e);
      EXPECT_EQ(std::string(e->what()), "SaveDidNotLandException: the server has no trace of the save (connectionLost)");
    } else {
      auto e = caught<SaveUnconfirmedException>([&] { testing::runTask(std::move(task)); });
      ASSERT_TRUE(e);
      EXPECT_EQ(e->why(), SaveUnconfirmedWhy::couldNotAsk);
    }
    EXPECT_TRUE(transactions.ended);
    EXPECT_EQ(server.asked, 1);
  }
}

TEST_F(OnlineWriterTest, SaveSettlingAsksWhetherARetriedRefusalLandedAnyway) {
  for (const bool inPlace : {true, false}) {
    transactions = FakeTransactions{2};
    auto w = writer();
    auto b = body([](int run) {
      if (run == 2) throw FriendlyMessageException("That name is already in use.");
    });
    // Run 2 throws after run 1 passed, so the save is unconfirmed but carries a refusal. `settle`
    // then decides: true makes it a success, false gives the caller the body's own refusal.
    auto settle = [inPlace]() -> QCoro::Task<bool> { co_return inPlace; };
    if (inPlace) {
      EXPECT_NO_THROW(testing::runTask(w->saveSettling(b, settle)));
    } else {
      auto e = caught<FriendlyMessageException>([&] { testing::runTask(w->saveSettling(b, settle)); });
      ASSERT_TRUE(e);
      EXPECT_EQ(std::string(e->what()), "That name is already in use.");
    }
  }
  // Unconfirmed without a refusal passes through unchanged.
  transactions = FakeTransactions{1, CaughtError::of(CloudException("unavailable", ""))};
  auto w = writer();
  // `settle` would say true here, yet the error still comes out: without a refusal its answer does
  // not count.
  auto e = caught<SaveUnconfirmedException>(
      [&] { testing::runTask(w->saveSettling(body(), []() -> QCoro::Task<bool> { co_return true; })); });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->why(), SaveUnconfirmedWhy::serverUnreachable);
}

TEST(DryRunWrite, CountsPutsAndRefusesToRead) {
  DryRunWrite write;
  for (int i = 0; i < 3; ++i) write.put(cloud::DocumentReference(), {});
  // A merge is not counted as a put: 3 puts and 1 merge give 3.
  write.merge(cloud::DocumentReference(), {});
  EXPECT_EQ(write.puts(), 3);
  try {
    testing::runTask(write.read(cloud::DocumentReference()));
    ADD_FAILURE();
  } catch (const StateError& e) {
    EXPECT_STREQ(e.what(), "a dry run does not read");
  }
}

}  // namespace
}  // namespace quorvel

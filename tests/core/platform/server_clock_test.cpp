/*
 * Checks how the offset between the device's clock and a server's is measured from the Date header
 * of one HEAD request. A loopback server plays the remote side, the device's clock is a function
 * handed in by the test, and outcomeOf turns the finished task into an offset, nothing, or an
 * error. The tests separate three endings: a date gives an offset, an answer without a readable
 * date is an error, and silence or a refused connection gives nothing. Client and server share one
 * thread, so either moves on only while the event loop runs.
 */
#include "core/platform/server_clock.h"

#include "core/errors/exceptions.h"
#include "core/platform/clock.h"

#include <QCoro/QCoroTask>
#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QTimeZone>
#include <QDeadlineTimer>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

#include <vector>

using namespace std::chrono_literals;
using quorvel::Instant;
using quorvel::measureServerClockOffset;

namespace {

// A loopback HTTP server that answers each request with a fixed head, or never answers.
class HeadServer {
 public:
  // The answer is fixed for the server's lifetime, and an empty one makes it silent. The listening
  // port is chosen by the system, so url() is right only after this constructor has run.
  explicit HeadServer(QByteArray answer) : answer_(std::move(answer)) {
    server_.listen(QHostAddress::LocalHost);
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
          // A request may arrive in several pieces, so they are gathered until the blank line that
          // ends the head. The buffer is never cleared, which suits the one request each server
          // gets here.
          request_ += socket->readAll();
          if (!request_.contains("\r\n\r\n")) return;
          ++requests_;
          if (answer_.isEmpty()) return;  // keeps the connection open, silent
          socket->write(answer_);
          socket->disconnectFromHost();
        });
      }
    });
  }
  QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/updates/android.json").arg(server_.serverPort())); }
  int requests() const { return requests_; }
  const QByteArray& request() const { return request_; }

 private:
  QTcpServer server_;
  QByteArray answer_;
  QByteArray request_;
  int requests_ = 0;
};

// Each header passed in must end with its own line break, because Content-Length follows directly.
QByteArray answer(const char* status, const QByteArray& headers) {
  return QByteArray("HTTP/1.1 ") + status + "\r\n" + headers + "Content-Length: 0\r\nConnection: close\r\n\r\n";
}

// Reads the dates the tests send; the real reader of HTTP dates has its own tests.
std::optional<Instant> parseDate(const std::string& text) {
  QDateTime parsed = QLocale::c().toDateTime(QString::fromStdString(text), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
  // The quoted GMT in the format is matched as plain letters and sets no zone, so the parsed time
  // counts as local. This keeps the clock reading and declares it UTC; converting instead would
  // shift it by the machine's own offset.
  parsed.setTimeZone(QTimeZone::utc());
  if (!parsed.isValid()) return std::nullopt;
  return Instant::fromQDateTime(parsed);
}

const Instant serverTime = Instant::fromMicrosSinceEpoch(784'111'777'000'000);  // Sun, 06 Nov 1994 08:49:37 GMT

// The measurement's end: an offset or none, or the error it threw. (QCoro::waitFor never returns
// from a task that throws, so the error is caught inside.)
struct Outcome {
  std::optional<std::chrono::microseconds> offset;
  std::exception_ptr failure;
  std::string failureText() const {
    try {
      if (failure) std::rethrow_exception(failure);
    } catch (const std::exception& error) {
      return error.what();
    }
    return {};
  }
};

// The task and the pointer are parameters, not captures, so they live in the coroutine's own
// frame. The outcome is a local that stays valid because waitFor runs the event loop until the
// coroutine has ended.
Outcome outcomeOf(QCoro::Task<std::optional<std::chrono::microseconds>> task) {
  auto run = [](QCoro::Task<std::optional<std::chrono::microseconds>> inner, Outcome* outcome) -> QCoro::Task<> {
    try {
      outcome->offset = co_await std::move(inner);
    } catch (...) {
      outcome->failure = std::current_exception();
    }
  };
  Outcome outcome;
  QCoro::waitFor(run(std::move(task), &outcome));
  return outcome;
}

// Returns after ten real seconds even when the condition never came true, so a caller has to check
// the condition again afterwards.
void spinUntil(const std::function<bool()>& done) {
  QDeadlineTimer deadline(10000);
  while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

}  // namespace

TEST(ServerClock, AnyAnswerWithADateGivesTheOffsetFromTheRequestsMidpoint) {
  struct Case {
    const char* status;
    QByteArray headers;
  };
  // The 301 points at another address on purpose: its own Date must be used, not that of a
  // redirect's target. The spellings of the header's name vary because HTTP ignores their case.
  const std::vector<Case> cases = {
      {"200 OK", "Date: Sun, 06 Nov 1994 08:49:37 GMT\r\n"},
      {"404 Not Found", "Date: Sun, 06 Nov 1994 08:49:37 GMT\r\n"},
      {"500 Internal Server Error", "date: Sun, 06 Nov 1994 08:49:37 GMT\r\n"},
      {"301 Moved Permanently", "DATE: Sun, 06 Nov 1994 08:49:37 GMT\r\nLocation: http://127.0.0.1:1/\r\n"},
  };
  for (const Case& c : cases) {
    HeadServer server(answer(c.status, c.headers));
    // Nothing advances this virtual clock, so the ten-second limit can't end the measurement
    // early.
    quorvel::ScopedVirtualClock clock;
    QNetworkAccessManager client;
    // The device clock reads t0 then t1, three microseconds apart: the midpoint truncates to t0 + 1.
    const Instant t0 = serverTime.minus(90s);
    std::vector<Instant> readings = {t0, t0.plus(3us)};
    auto next = [&readings]() {
      const Instant reading = readings.front();
      // The last reading stays in the list, so a further call would repeat it instead of reading
      // from an empty vector.
      if (readings.size() > 1) readings.erase(readings.begin());
      return reading;
    };
    const Outcome outcome = outcomeOf(measureServerClockOffset(client, next, server.url(), parseDate));
    ASSERT_TRUE(outcome.offset.has_value()) << c.status << ": " << outcome.failureText();
    // The server is 90 s ahead of t0, and the midpoint lies 1 microsecond after t0, so the offset
    // is 89,999,999 microseconds.
    EXPECT_EQ(outcome.offset->count(), (90s - 1us).count()) << c.status;
    EXPECT_TRUE(server.request().startsWith("HEAD /updates/android.json ")) << server.request().toStdString();
  }
}

TEST(ServerClock, AnAnswerWithoutAReadableDateIsAFormatError) {
  for (const QByteArray& headers : {QByteArray(), QByteArray("Date: yesterday at noon\r\n")}) {
    HeadServer server(answer("200 OK", headers));
    QNetworkAccessManager client;
    const Outcome outcome =
        outcomeOf(measureServerClockOffset(client, [] { return serverTime; }, server.url(), parseDate));
    EXPECT_EQ(outcome.failureText(), "the server sent no readable Date") << headers.toStdString();
    EXPECT_FALSE(outcome.offset.has_value());
  }
}

TEST(ServerClock, GivesNoneAfterTenSecondsWithoutAnAnswer) {
  HeadServer server{QByteArray()};
  quorvel::ScopedVirtualClock clock;
  QNetworkAccessManager client;
  auto task = measureServerClockOffset(client, [&] { return clock->now(); }, server.url(), parseDate);
  // The request must have reached the server before time moves, so that the missing offset comes
  // from its silence and not from a connection still being set up.
  spinUntil([&] { return server.requests() == 1; });
  ASSERT_EQ(server.requests(), 1);
  // One millisecond short of the limit the task must still be waiting; the next millisecond
  // completes the ten seconds.
  clock->advance(9999ms);
  QCoreApplication::processEvents();
  EXPECT_FALSE(task.isReady());
  clock->advance(1ms);
  const Outcome outcome = outcomeOf(std::move(task));
  EXPECT_EQ(outcome.offset, std::nullopt);
  EXPECT_EQ(outcome.failure, nullptr);
}

TEST(ServerClock, GivesNoneWhenTheServerCantBeReached) {
  quint16 closedPort;
  {
    // Listening briefly finds a free port, and the end of the block closes it again, so the
    // connection below finds nobody listening.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    closedPort = probe.serverPort();
  }
  QNetworkAccessManager client;
  const QUrl address(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort));
  const Outcome outcome = outcomeOf(measureServerClockOffset(client, [] { return serverTime; }, address, parseDate));
  EXPECT_EQ(outcome.offset, std::nullopt);
  EXPECT_EQ(outcome.failure, nullptr) << outcome.failureText();
}

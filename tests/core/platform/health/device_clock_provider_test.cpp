// The device clock's health through its providers, in virtual time, measured against a loopback
// server that answers HEAD requests with a Date a set offset away from the virtual clock.
#include "core/platform/health/device_clock_provider.h"

#include "core/platform/clock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QLocale>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace quorvel;

namespace {

// Answers every HEAD request at once with "Date: <virtual now + offset>" (status 404: any answer
// carrying a date serves); `silent` keeps the connection open without a word.
class DateServer {
 public:
  DateServer() {
    server_.listen(QHostAddress::LocalHost);
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        auto request = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
          *request += socket->readAll();
          if (!request->contains("\r\n\r\n")) return;
          ++requests;
          if (silent) return;
          const QDateTime at = Clock::current().now().plus(offset).toUtcDateTime();
          const QByteArray date =
              QLocale::c().toString(at, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'")).toLatin1();
          socket->write("HTTP/1.1 404 Not Found\r\nDate: " + date + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
          socket->disconnectFromHost();
        });
      }
    });
  }
  QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/updates/android.json").arg(server_.serverPort())); }

  std::chrono::microseconds offset{0};
  bool silent = false;
  int requests = 0;

 private:
  QTcpServer server_;
};

void settle() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// The first request of a process may take seconds to set up its network access.
void spinUntil(const std::function<bool()>& done) {
  QDeadlineTimer deadline(20000);
  while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

class DeviceClockProviderTest : public ::testing::Test {
 protected:
  DeviceClockProviderTest()
      : newestEvents(StreamController<std::optional<Instant>>::broadcast()),
        container({serverClockOffsetReaderProvider.overrideWithValue(
                       serverClockOffsetReader([] { return Clock::current().now(); }, server.url())),
                   newestSealedEventAtProvider.overrideWith(
                       [this](Ref) { return newestEvents.stream(); })}) {}

  ClockVerdict verdict() { return container.read(deviceClockProvider); }
  // Waits for the measurement under way to change the verdict to `expected`.
  void measuredAs(ClockVerdict expected) {
    spinUntil([&] { return verdict() == expected; });
  }

  ScopedVirtualClock clock;
  DateServer server;
  StreamController<std::optional<Instant>> newestEvents;
  ProviderContainer container;
};

}  // namespace

TEST_F(DeviceClockProviderTest, MeasuresRightAfterTheFirstReadThenHourlyAndKeepsTheLastOffset) {
  server.offset = 400s;
  auto watching = container.listen(deviceClockProvider, [](const ClockVerdict&) {});
  EXPECT_EQ(verdict(), ClockVerdict::clockRight);  // nothing measured yet
  EXPECT_EQ(server.requests, 0);

  clock->advance(0ms);
  measuredAs(ClockVerdict::clockOffServer);
  EXPECT_EQ(server.requests, 1);
  EXPECT_EQ(verdict(), ClockVerdict::clockOffServer);

  server.offset = 2s;
  clock->advance(3599s);
  EXPECT_EQ(server.requests, 1);
  clock->advance(1s);  // the hourly measurement
  measuredAs(ClockVerdict::clockRight);
  EXPECT_EQ(server.requests, 2);
  EXPECT_EQ(verdict(), ClockVerdict::clockRight);

  // A server that doesn't answer within 10 seconds leaves the last offset in force.
  server.silent = true;
  server.offset = 900s;
  auto again = container.read(deviceClockProvider.notifier())->checkAgain();
  spinUntil([&] { return server.requests == 3; });
  clock->advance(10s);
  spinUntil([&] { return again.isReady(); });
  EXPECT_TRUE(again.isReady());
  EXPECT_EQ(verdict(), ClockVerdict::clockRight);
}

TEST_F(DeviceClockProviderTest, WithoutAnOffsetTheNewestSalesEventDecides) {
  server.silent = true;  // no offset is ever known
  auto watching = container.listen(deviceClockProvider, [](const ClockVerdict&) {});
  const Instant now = clock->now();
  const struct {
    const char* name;
    std::optional<Instant> newest;
    ClockVerdict verdict;
  } cases[] = {
      {"no sales event", std::nullopt, ClockVerdict::clockRight},
      {"exactly five minutes ahead", now.plus(300s), ClockVerdict::clockRight},
      {"one microsecond more", now.plus(300s + 1us), ClockVerdict::clockBehindRecords},
      {"an hour ahead", now.plus(1h), ClockVerdict::clockBehindRecords},
  };
  for (const auto& c : cases) {
    newestEvents.add(c.newest);
    settle();
    EXPECT_EQ(verdict(), c.verdict) << c.name;
  }
  // The minute's re-evaluation sees the present move on.
  newestEvents.add(now.plus(5min + 30s));
  settle();
  EXPECT_EQ(verdict(), ClockVerdict::clockBehindRecords);
  clock->advance(60s);
  EXPECT_EQ(verdict(), ClockVerdict::clockRight);
}

TEST_F(DeviceClockProviderTest, TwoChecksInQuickSuccessionMakeOneRequestAndNothingRunsAfterDisposal) {
  server.offset = 600s;
  auto watching = container.listen(deviceClockProvider, [](const ClockVerdict&) {});
  auto notifier = container.read(deviceClockProvider.notifier());
  clock->advance(0ms);  // the first measurement starts
  auto second = notifier->checkAgain();
  auto third = notifier->checkAgain();
  EXPECT_TRUE(second.isReady());
  EXPECT_TRUE(third.isReady());
  measuredAs(ClockVerdict::clockOffServer);
  EXPECT_EQ(server.requests, 1);
  EXPECT_EQ(verdict(), ClockVerdict::clockOffServer);

  container.dispose();
  clock->advance(2h);
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  EXPECT_EQ(server.requests, 1);  // the timers ended with the container
}

/*
 * Sends byte streams to real sockets on the loopback address and checks what the printer side
 * receives, when the per-copy step runs and which error comes back. Each test starts the send as a
 * followed task, spins the event loop until the shared outcome is done, and then reads the error
 * from it. Raw errors are passed through the translation to a printer failure where the text shown
 * to people matters. The test with a stalled printer also moves a virtual clock, so its timeout
 * needs no real waiting.
 */
#include "features/printing/services/device_printer_transport.h"

#include "core/errors/error_types.h"
#include "core/errors/printer_failure.h"
#include "core/platform/clock.h"
#include "printing_test_support.h"
#include "support/loopback_printer.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::Followed;
using testing::followTask;
using testing::spinUntil;

using testing::LoopbackRecorder;

QByteArray ticketBytes(int size) {
  QByteArray bytes(size, '\0');
  // Gives 3, 10, 17 and so on, wrapping at 256. As 7 and 256 share no factor, the pattern repeats
  // only every 256 bytes, so most lost or swapped pieces show up in a comparison.
  for (int i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + 3);
  return bytes;
}

TEST(NetworkTransport, CopiesGoBackToBackOnOneConnectionWithTheStepAfterEachFlush) {
  LoopbackRecorder printer;
  ASSERT_TRUE(printer.listening);
  const QByteArray stream = ticketBytes(70000);
  std::vector<int> connectionsAtStep;
  auto outcome = std::make_shared<Followed>();
  auto task = followTask(sendOverNetwork("127.0.0.1", printer.port(), stream, 3,
                                         [&]() -> QCoro::Task<void> {
                                           // Taken inside the step, so three entries of 1 show
                                           // both that the step ran once per copy and that no copy
                                           // opened a connection of its own.
                                           connectionsAtStep.push_back(printer.connections);
                                           co_return;
                                         },
                                         kPrinterTimeout),
                         outcome);
  // The printer side notices the close later than the sender finishes, so waiting for the task
  // alone could read hangUps too early.
  spinUntil([&] { return outcome->done && printer.hangUps == 1; });
  ASSERT_TRUE(outcome->done);
  EXPECT_FALSE(outcome->error);
  EXPECT_EQ(printer.connections, 1);
  EXPECT_EQ(connectionsAtStep, (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(printer.received, stream + stream + stream);
  EXPECT_EQ(printer.hangUps, 1) << "closed after the last copy";
}

TEST(NetworkTransport, AClosedPortIsAConnectError) {
  quint16 port = 0;
  {
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    port = probe.serverPort();
  }
  int steps = 0;
  auto outcome = std::make_shared<Followed>();
  auto task = followTask(sendOverNetwork("127.0.0.1", port, ticketBytes(10), 2,
                                         [&]() -> QCoro::Task<void> {
                                           ++steps;
                                           co_return;
                                         },
                                         kPrinterTimeout),
                         outcome);
  spinUntil([&] { return outcome->done; });
  ASSERT_TRUE(outcome->done);
  // The transport reports its own network error; the text for people appears only after the
  // translation below.
  ASSERT_TRUE(testing::errorAs<NetworkException>(outcome->error));
  EXPECT_EQ(printerFailureIn(printerFailureOf(outcome->error))->message(),
            "Couldn't connect to the printer. Check that it is on and connected.");
  // A step stands for a copy that went out, so a refused connection must not run it even once.
  EXPECT_EQ(steps, 0);
}

TEST(NetworkTransport, APrinterThatStopsTakingDataFailsWithTheStoppedText) {
  const struct {
    const char* name;
    bool stall;
    bool hangUp;
  } cases[] = {{"stops reading", true, false}, {"hangs up mid-stream", false, true}};
  for (const auto& c : cases) {
    ScopedVirtualClock clock;
    LoopbackRecorder printer(c.stall, c.hangUp);
    ASSERT_TRUE(printer.listening);
    int steps = 0;
    auto outcome = std::make_shared<Followed>();
    // 16 MiB is meant to exceed what the socket buffers take in, so the send can't finish while
    // the peer isn't reading.
    auto task = followTask(sendOverNetwork("127.0.0.1", printer.port(), ticketBytes(16 * 1024 * 1024), 2,
                                           [&]() -> QCoro::Task<void> {
                                             ++steps;
                                             co_return;
                                           },
                                           kPrinterTimeout),
                           outcome);
    // The stalled case is expected to use up its whole limit, so that limit is short; a hang-up
    // has to travel through the real socket and gets longer.
    spinUntil([&] { return outcome->done; }, c.stall ? 500 : 5000);
    if (c.stall) {
      EXPECT_FALSE(outcome->done) << "waits for the printer";
      (*clock).advance(std::chrono::seconds(29));
      spinUntil([&] { return outcome->done; }, 100);
      EXPECT_FALSE(outcome->done) << "not before 30 seconds";
      (*clock).advance(std::chrono::seconds(1));
      // 29 s plus 1 s reaches the 30-second limit exactly, so the task must end without a further
      // advance.
      spinUntil([&] { return outcome->done; });
    }
    ASSERT_TRUE(outcome->done) << c.name;
    const auto* failure = testing::errorAs<PrinterFailure>(outcome->error);
    ASSERT_NE(failure, nullptr) << c.name;
    EXPECT_EQ(failure->message(), "The printer at 127.0.0.1 stopped printing. Check the paper, cover and power.");
    EXPECT_TRUE(failure->expected());
    EXPECT_EQ(steps, 0) << c.name;
    if (c.stall) {
      ASSERT_EQ(printer.peers.size(), 1u);
      QTcpSocket* peer = printer.peers[0];
      // Zero lifts the limit on the read buffer. The peer has to drain what is queued before its
      // socket can notice that the other end is gone.
      peer->setReadBufferSize(0);
      spinUntil([&] {
        peer->readAll();
        return peer->state() == QAbstractSocket::UnconnectedState;
      });
      EXPECT_EQ(peer->state(), QAbstractSocket::UnconnectedState) << "the connection was torn down";
    }
  }
}

TEST(NetworkTransport, APortOutsideTheRangeConnectsNowhere) {
  // 70000 would wrap to 4464.
  LoopbackRecorder other(false, false, 4464);
  if (!other.listening) GTEST_SKIP() << "port 4464 is taken on this machine";
  // A 16-bit port would turn 70000 into 70000 - 65536 = 4464, where the recorder listens, and -1
  // into 65535. The range must therefore be checked before the value is narrowed.
  for (const int port : {70000, 0, -1}) {
    auto outcome = std::make_shared<Followed>();
    auto task = followTask(sendOverNetwork("127.0.0.1", port, ticketBytes(10), 1, {}, kPrinterTimeout), outcome);
    spinUntil([&] { return outcome->done; });
    ASSERT_TRUE(testing::errorAs<ArgumentError>(outcome->error)) << port;
    // Kept in a variable because the failure pointer below refers to the exception object, which
    // lives only as long as something holds it.
    const std::exception_ptr translated = printerFailureOf(outcome->error);
    const PrinterFailure* failure = printerFailureIn(translated);
    EXPECT_EQ(failure->message(), "Couldn't print. Check the printer and try again.");
    EXPECT_FALSE(failure->expected()) << "reported";
  }
  // The condition is never true, so this spins for its full limit and gives a stray connection
  // time to show up before the count is checked.
  spinUntil([] { return false; }, 100);
  EXPECT_EQ(other.connections, 0);
}

}  // namespace
}  // namespace quorvel

/*
 * Checks that the connection status follows whether a probe document is answered by the server or
 * from the cache. A device on a test store has its link switched off and on, virtual time is
 * advanced past the grace period, and the reader collects the statuses in order.
 */
#include "support/test_storage.h"
#include "core/data/firestore/connection_status_stream.h"

#include "cloud_fixture.h"
#include "core/platform/clock.h"
#include "stream_test_helpers.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using namespace std::chrono_literals;
using cloud::testing::Device;
using cloud::testing::settle;
using enum ConnectionStatus;

TEST(ConnectionStatusStream, FollowsWhereTheProbesAnswersComeFrom) {
  ScopedVirtualClock clock;
  auto server = quorvel::testing::testDocumentStore();
  Device device(server);
  EXPECT_EQ(connectionProbe(device.client, {true, std::nullopt}).pathText(), "joinCodes/_connection-probe");
  EXPECT_EQ(connectionProbe(device.client, {true, "u1"}).pathText(), "users/u1");

  testing::Reader<ConnectionStatus> unknown;
  // With the first flag false the stream ends at once without a status, so no settle is needed.
  unknown.listen(connectionStatusStream(device.client, {false, std::nullopt}));
  EXPECT_TRUE(unknown.done);
  EXPECT_TRUE(unknown.values.empty());

  device.link->setOnline(false);
  testing::Reader<ConnectionStatus> reader;
  reader.listen(connectionStatusStream(device.client, {true, std::nullopt}));
  settle();
  EXPECT_TRUE(reader.values.empty());  // a cached answer waits out the grace
  clock->advance(5s);
  settle();
  EXPECT_EQ(reader.values, std::vector{offline});
  device.link->setOnline(true);
  settle();
  EXPECT_EQ(reader.values, (std::vector{offline, online}));
  // The server has answered by now, so this time offline shows without advancing the clock.
  device.link->setOnline(false);
  settle();
  EXPECT_EQ(reader.values, (std::vector{offline, online, offline}));
  EXPECT_TRUE(reader.errors.empty());
}

}  // namespace
}  // namespace quorvel

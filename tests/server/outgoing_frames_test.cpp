// What the server sends its devices is framed by itself, straight onto TLS: messages of every
// size class of a frame's length (one byte, two, eight), in characters of one to four bytes, and
// longer than the WebSocket layer's own frames, reach a device's WebSocket whole and in order,
// beside the answers the WebSocket layer frames.

#include "outgoing_frames.h"
#include "served_cloud_fixture.h"
#include "wire_device.h"

#include "core/data/firestore/query_spec.h"
#include "core/data/remote/wire_codec.h"

#include <QTest>

#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <string>

namespace quorvel::cloudserver {
namespace {

using cloud::ResourcePath;
using OutgoingFramesTest = ServedCloudTest;

TEST(OutgoingFrames, HeadsGiveTheLengthInTheShortestForm) {
  const struct {
    std::uint64_t bytes;
    QByteArray head;
  } cases[] = {
      {0, QByteArray::fromHex("8100")},
      {125, QByteArray::fromHex("817d")},
      {126, QByteArray::fromHex("817e007e")},
      {65535, QByteArray::fromHex("817effff")},
      {65536, QByteArray::fromHex("817f0000000000010000")},
      {(std::uint64_t(1) << 40) + 5, QByteArray::fromHex("817f0000010000000005")},
  };
  for (const auto& c : cases) EXPECT_EQ(OutgoingFrames::textFrameHead(c.bytes).toHex(), c.head.toHex()) << c.bytes;
}

TEST_F(OutgoingFramesTest, SnapshotsOfEverySizeReachTheDeviceWholeAndInOrder) {
  start(cloud::CloudBackend::inMemory(servedAccountOptions()));
  WireDevice owner(port_, authority_);
  ASSERT_TRUE(owner.connected());
  owner.signUp("owner@example.com");
  cloud::QuerySpec devices;
  devices.collection = ResourcePath::parse("businesses/" + owner.uid + "/devices");
  ASSERT_EQ(WireDevice::code(owner.request("listen", {{"listen", 7}, {"query", encodeQuery(devices)}})), "ok");
  ASSERT_TRUE(owner.waitForEvents(1));
  // One document more at each write, its text around one of the length forms' bounds, in
  // characters of one to four bytes; the last snapshots are longer than the WebSocket layer's own
  // frames (a message it would have split, which the device's WebSocket may refuse). Each write
  // stays within one of the device's own frames.
  const std::size_t lengths[] = {0, 40, 200, 20'000, 70'000, 300'000, 400'000};
  const std::string letters[] = {"a", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x8D\x95"};
  std::map<std::string, std::string> written;
  for (std::size_t d = 0; d < std::size(lengths); ++d) {
    std::string text;
    for (std::size_t i = 0; text.size() < lengths[d]; ++i) text += letters[(i + d) % 4];
    const std::string path = devices.collection.toString() + "/d" + std::to_string(d);
    written[path] = text;
    const Json write{{"kind", "set"}, {"path", path}, {"data", {{"text", {{"s", text}}}}}};
    ASSERT_EQ(WireDevice::code(owner.request("commit", {{"writes", Json::array({write})}})), "ok") << lengths[d];
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return owner.events.back()["documents"].size() == written.size(); }, kWireWaitMs));
  // Every snapshot holds what was written, and no fewer documents than the one before (those of
  // one turn of the event loop may be merged).
  std::size_t seen = 0;
  for (const Json& event : owner.events) {
    ASSERT_EQ(event["event"], "snapshot");
    ASSERT_EQ(event["listen"], 7);
    const Json& documents = event["documents"];
    EXPECT_GE(documents.size(), seen);
    seen = documents.size();
    for (const Json& document : documents)
      EXPECT_EQ(document["data"]["text"]["s"].get<std::string>(), written[document["path"].get<std::string>()]);
  }
  EXPECT_TRUE(owner.connected());
}

}  // namespace
}  // namespace quorvel::cloudserver

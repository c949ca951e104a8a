// What the server sends its devices is framed by itself, straight onto TLS: messages of every
// size class of a frame's length (one byte, two, eight), in characters of one to four bytes, and
// longer than the WebSocket layer's own frames, reach a device's WebSocket whole and in order,
// beside the answers the WebSocket layer frames.

#include "outgoing_frames.h"
#include "served_cloud_fixture.h"
#include "wire_device.h"

#include <QTest>

#include <gtest/gtest.h>

#include <string>

namespace quorvel::cloudserver {
namespace {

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
  const std::string doc = "businesses/" + owner.uid + "/devices/d1";
  ASSERT_EQ(WireDevice::code(owner.request("listen", {{"listen", 7}, {"path", doc}})), "ok");
  ASSERT_TRUE(owner.waitForEvents(1));
  // Texts around each length form's bounds, the largest about twice the WebSocket layer's own
  // frame size (a message it would have split, which the device's WebSocket may refuse).
  const std::size_t lengths[] = {0, 40, 200, 20'000, 70'000, 300'000, 800'000, 1'000'000};
  const std::string letters[] = {"a", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x8D\x95"};
  std::vector<std::string> texts;
  for (const std::size_t length : lengths) {
    std::string text;
    for (std::size_t i = 0; text.size() < length; ++i) text += letters[i % 4];
    texts.push_back(text);
    const Json write{{"kind", "set"}, {"path", doc}, {"data", {{"text", {{"s", text}}}}}};
    ASSERT_EQ(WireDevice::code(owner.request("commit", {{"writes", Json::array({write})}})), "ok") << length;
  }
  const auto heard = [](const Json& event) {
    const Json& data = event["data"];
    return data.is_object() ? data["text"]["s"].get<std::string>() : std::string("(none)");
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return heard(owner.events.back()) == texts.back(); }, kWireWaitMs));
  // Each snapshot the device heard is one of the texts, in the order written (snapshots of one
  // turn may be merged, so some may be skipped).
  std::size_t next = 0;
  for (std::size_t i = 1; i < owner.events.size(); ++i) {
    const Json& event = owner.events[i];
    ASSERT_EQ(event["event"], "snapshot");
    ASSERT_EQ(event["listen"], 7);
    while (next < texts.size() && texts[next] != heard(event)) ++next;
    ASSERT_LT(next, texts.size()) << "a snapshot that was not written, or out of order";
  }
  EXPECT_TRUE(owner.connected());
}

}  // namespace
}  // namespace quorvel::cloudserver

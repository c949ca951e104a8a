// The cloud's values, queries, writes and versions as JSON off the network, on both ends: the
// server decodes what devices send, and a device decodes what the server answers. Anything that
// decodes must encode to JSON that decodes again.

#include "core/data/remote/messages.h"
#include "core/data/remote/wire_codec.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorvel;
  using namespace quorvel::cloudserver;
  if (size == 0) return 0;
  const std::string_view text = fuzz::bytesOf(data + 1, size - 1);
  if (nestsDeeperThan(text, kMaxNesting)) return 0;  // refused before parsing, as the server does
  const Json json = Json::parse(text, nullptr, false);
  if (json.is_discarded()) return 0;
  fuzz::readOrRefuse([&] {
    switch (data[0] % 6) {
      case 0: (void)decodeWireValue(encodeWireValue(decodeWireValue(json))); break;
      case 1: (void)decodeWireMap(encodeWireMap(decodeWireMap(json))); break;
      case 2: (void)decodeQuery(encodeQuery(decodeQuery(json))); break;
      case 3: {
        const auto writes = decodeWrites(json);
        (void)decodeWrites(encodeWrites(writes));
        // The text a commit sends is the tree's dump, byte for byte.
        if (encodeCommitArgs(writes, {}) != Json{{"writes", encodeWrites(writes)}}.dump()) __builtin_trap();
        break;
      }
      case 4: {
        const auto versions = decodeVersions(json);
        const Json args = Json::parse(encodeCommitArgs({}, versions));
        if (!versions.empty() && decodeVersions(args.at("expected")) != versions) __builtin_trap();
        break;
      }
      case 5: (void)decodePath(json); break;
    }
  });
  return 0;
}

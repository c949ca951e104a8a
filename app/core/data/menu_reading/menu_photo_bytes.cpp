#include "core/data/menu_reading/menu_photo_bytes.h"

#include <cstdint>

namespace quorvel {

namespace {

std::uint8_t byteAt(const QByteArray& bytes, qsizetype at) { return static_cast<std::uint8_t>(bytes[at]); }

// Walks the JPEG's segments by their lengths (so a thumbnail inside the metadata is skipped
// whole), and each scan's data to the marker after it, until the end marker.
bool jpegComplete(const QByteArray& bytes) {
  qsizetype at = 2;
  while (at + 1 < bytes.size()) {
    if (byteAt(bytes, at) != 0xFF) return false;
    const std::uint8_t marker = byteAt(bytes, at + 1);
    if (marker == 0xFF) {  // fill bytes before a marker
      ++at;
      continue;
    }
    if (marker == 0xD9) return true;
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // markers without a length
      at += 2;
      continue;
    }
    if (at + 3 >= bytes.size()) return false;
    const qsizetype length = qsizetype(byteAt(bytes, at + 2)) << 8 | byteAt(bytes, at + 3);
    if (length < 2) return false;
    at += 2 + length;
    if (marker != 0xDA) continue;
    // Entropy-coded data: it ends at the first marker that is neither a stuffed 0xFF 0x00 nor a
    // restart marker.
    while (at + 1 < bytes.size()) {
      if (byteAt(bytes, at) == 0xFF) {
        const std::uint8_t next = byteAt(bytes, at + 1);
        if (next != 0x00 && next != 0xFF && !(next >= 0xD0 && next <= 0xD7)) break;
      }
      ++at;
    }
  }
  return false;
}

// Walks the PNG's chunks by their lengths to its closing "IEND".
bool pngComplete(const QByteArray& bytes) {
  qsizetype at = 8;
  while (at + 8 <= bytes.size()) {
    const std::uint32_t length = std::uint32_t(byteAt(bytes, at)) << 24 | std::uint32_t(byteAt(bytes, at + 1)) << 16 |
                                 std::uint32_t(byteAt(bytes, at + 2)) << 8 | byteAt(bytes, at + 3);
    if (bytes.mid(at + 4, 4) == "IEND") return true;
    at += 12 + qsizetype(length);
  }
  return false;
}

}  // namespace

bool menuPhotoComplete(const QByteArray& bytes) {
  if (bytes.size() >= 3 && byteAt(bytes, 0) == 0xFF && byteAt(bytes, 1) == 0xD8 && byteAt(bytes, 2) == 0xFF)
    return jpegComplete(bytes);
  if (bytes.startsWith("\x89PNG\r\n\x1A\n")) return pngComplete(bytes);
  return true;
}

}  // namespace quorvel

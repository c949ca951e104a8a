/*
 * Builds and compares document paths as lists of checked segments. Text enters a path through
 * parse() or child(), and both run the segment check and the limit on the whole path, so the other
 * methods can rely on segments that are non-empty and free of slashes. Paths are values: child()
 * and parent() return changed copies.
 */
#include "core/data/firestore/document_path.h"

#include "core/errors/error_types.h"

namespace quorvel::cloud {

namespace {

// Whether `text` is well-formed UTF-8 with no NUL: the bytes every storage keeps as they are.
// PostgreSQL's text ends at a NUL and refuses other malformed bytes; a text crossing the wire
// would have them replaced. Overlong forms, surrogates and code points past U+10FFFF are
// malformed.
bool keepableText(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead == 0) return false;
    if (lead < 0x80) {
      ++i;
      continue;
    }
    std::size_t length = 0;
    char32_t point = 0;
    // The lead byte gives the length and the top bits. C0 and C1 could only start overlong forms,
    // and F5 and above would pass U+10FFFF. For E2 82 AC the point grows from 0x2 to 0x82 to
    // 0x20AC.
    if (lead >= 0xC2 && lead <= 0xDF) length = 2, point = lead & 0x1F;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3, point = lead & 0x0F;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4, point = lead & 0x07;
    else return false;
    // A sequence cut off by the end of the text is refused before its missing bytes are read.
    if (i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      point = (point << 6) | (next & 0x3F);
    }
    // Two-byte forms need no check here, as their lead starts at C2. E0 80 80 gives 0, below
    // 0x800, and F4 90 80 80 gives 0x110000; both are refused.
    if ((length == 3 && point < 0x800) || (length == 4 && (point < 0x10000 || point > 0x10FFFF))) return false;
    if (point >= 0xD800 && point <= 0xDFFF) return false;
    i += length;
  }
  return true;
}

void checkPathLength(std::size_t bytes) {
  if (bytes > kMaxPathBytes)
    throw CloudException("invalid-argument",
                         "A document path may hold at most " + std::to_string(kMaxPathBytes) + " bytes.");
}

}  // namespace

// The limit counts bytes, not characters. The reserved form needs at least four bytes, so "__" and
// "___" are allowed while "____" is not.
bool isValidSegment(std::string_view segment) {
  if (segment.empty() || segment == "." || segment == "..") return false;
  if (segment.size() > kMaxSegmentBytes || !keepableText(segment)) return false;
  if (segment.find('/') != std::string_view::npos) return false;
  // "__anything__" is reserved by the server.
  if (segment.size() >= 4 && segment.substr(0, 2) == "__" && segment.substr(segment.size() - 2) == "__") return false;
  return true;
}

void checkSegment(std::string_view segment) {
  if (isValidSegment(segment)) return;
  // Malformed bytes are not repeated: the message itself must stay valid text.
  if (!keepableText(segment))
    throw CloudException("invalid-argument", "Invalid document path segment: it holds a NUL or malformed UTF-8.");
  throw CloudException("invalid-argument", "Invalid document path segment \"" + std::string(segment) + "\"");
}

ResourcePath ResourcePath::parse(std::string_view slashPath) {
  checkPathLength(slashPath.size());
  ResourcePath path;
  std::size_t start = 0;
  // Empty pieces reach the check too, so "", "/a", "a/" and "a//b" are all refused. In "a/" the
  // second round starts at the end of the text and yields an empty segment.
  while (true) {
    const std::size_t slash = slashPath.find('/', start);
    const auto segment = slashPath.substr(start, slash == std::string_view::npos ? slashPath.npos : slash - start);
    checkSegment(segment);
    path.segments_.emplace_back(segment);
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return path;
}

ResourcePath ResourcePath::child(std::string_view segment) const {
  checkSegment(segment);
  std::size_t bytes = segment.size();
  // Each kept segment counts one more byte for its slash: adding "def" to "ab/c" gives 3 + 3 + 2 =
  // 8, the length of "ab/c/def".
  for (const auto& kept : segments_) bytes += kept.size() + 1;
  checkPathLength(bytes);
  ResourcePath path = *this;
  path.segments_.emplace_back(segment);
  return path;
}

ResourcePath ResourcePath::parent() const {
  ResourcePath path = *this;
  if (!path.segments_.empty()) path.segments_.pop_back();
  return path;
}

const std::string& ResourcePath::lastSegment() const {
  // The result is a reference, so the empty path needs a string that outlives the call.
  static const std::string none;
  return segments_.empty() ? none : segments_.back();
}

// Compares whole segments: "a/b" is a prefix of "a/b" and "a/b/c" but not of "a/bc". The empty
// path is a prefix of every path.
bool ResourcePath::isPrefixOf(const ResourcePath& other) const {
  if (segments_.size() > other.segments_.size()) return false;
  for (std::size_t i = 0; i < segments_.size(); ++i)
    if (segments_[i] != other.segments_[i]) return false;
  return true;
}

std::string ResourcePath::toString() const {
  std::string text;
  for (const auto& segment : segments_) {
    if (!text.empty()) text += '/';
    text += segment;
  }
  return text;
}

}  // namespace quorvel::cloud

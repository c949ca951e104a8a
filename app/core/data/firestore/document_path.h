#pragma once

// Slash-free segments of a document tree path. Every segment is checked where a path is built:
// an id that is empty, "." or "..", holds "/" or looks like "__name__" is refused with the cloud
// error "invalid-argument", so an id typed by a person can never point somewhere else. So is an
// id that holds a NUL or malformed UTF-8, or one longer than every storage can index, since a
// storage that cannot keep it would store or read some other path.

#include <string>
#include <string_view>
#include <vector>

namespace quorvel::cloud {

// The longest id, and the longest whole path ("a/b/c"), in bytes: PostgreSQL indexes a path of
// up to about 2.7 kB.
constexpr std::size_t kMaxSegmentBytes = 1500;
constexpr std::size_t kMaxPathBytes = 2048;

// Throws CloudException("invalid-argument") when `segment` cannot be one segment of a path.
void checkSegment(std::string_view segment);
bool isValidSegment(std::string_view segment);

// A path of segments; even length names a document, odd length a collection.
class ResourcePath {
 public:
  ResourcePath() = default;
  // Splits "a/b/c" at "/" and checks each segment.
  static ResourcePath parse(std::string_view slashPath);

  ResourcePath child(std::string_view segment) const;  // checks the segment
  ResourcePath parent() const;                          // the empty path stays empty

  const std::vector<std::string>& segments() const { return segments_; }
  std::size_t length() const { return segments_.size(); }
  bool empty() const { return segments_.empty(); }
  bool isDocument() const { return !empty() && segments_.size() % 2 == 0; }
  bool isCollection() const { return segments_.size() % 2 == 1; }
  const std::string& lastSegment() const;  // the id of a document or collection
  bool isPrefixOf(const ResourcePath& other) const;

  std::string toString() const;  // "a/b/c"

  auto operator<=>(const ResourcePath&) const = default;

 private:
  std::vector<std::string> segments_;
};

}  // namespace quorvel::cloud

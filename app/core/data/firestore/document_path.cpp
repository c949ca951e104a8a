#include "core/data/firestore/document_path.h"

#include "core/errors/error_types.h"

namespace quorvel::cloud {

bool isValidSegment(std::string_view segment) {
  if (segment.empty() || segment == "." || segment == "..") return false;
  if (segment.find('/') != std::string_view::npos) return false;
  // "__anything__" is reserved by the server.
  if (segment.size() >= 4 && segment.substr(0, 2) == "__" && segment.substr(segment.size() - 2) == "__") return false;
  return true;
}

void checkSegment(std::string_view segment) {
  if (!isValidSegment(segment))
    throw CloudException("invalid-argument", "Invalid document path segment \"" + std::string(segment) + "\"");
}

ResourcePath ResourcePath::parse(std::string_view slashPath) {
  ResourcePath path;
  std::size_t start = 0;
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
  static const std::string none;
  return segments_.empty() ? none : segments_.back();
}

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

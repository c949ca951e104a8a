#pragma once

// What a read or a listener hands back: copies of the documents with where they came from.

#include "core/data/firestore/document_path.h"
#include "core/data/firestore/value.h"

#include <optional>
#include <string>
#include <vector>

namespace quorvel::cloud {

struct SnapshotMetadata {
  // Served from this device's cache, not confirmed by the server.
  bool fromCache = false;
  // Holds this device's own writes that the server has not acknowledged yet.
  bool hasPendingWrites = false;
  bool operator==(const SnapshotMetadata&) const = default;
};

class DocumentSnapshot {
 public:
  DocumentSnapshot() = default;
  DocumentSnapshot(ResourcePath path, std::optional<ValueMap> data, SnapshotMetadata metadata)
      : path_(std::move(path)), data_(std::move(data)), metadata_(metadata) {}

  const ResourcePath& path() const { return path_; }
  const std::string& id() const { return path_.lastSegment(); }
  bool exists() const { return data_.has_value(); }
  // The stored fields; none when the document does not exist.
  const std::optional<ValueMap>& data() const { return data_; }
  // One field, or none when the document or the field is absent.
  std::optional<Value> get(std::string_view field) const;
  const SnapshotMetadata& metadata() const { return metadata_; }

  bool operator==(const DocumentSnapshot&) const = default;

 private:
  ResourcePath path_;
  std::optional<ValueMap> data_;
  SnapshotMetadata metadata_;
};

class QuerySnapshot {
 public:
  QuerySnapshot() = default;
  QuerySnapshot(std::vector<DocumentSnapshot> documents, SnapshotMetadata metadata)
      : documents_(std::move(documents)), metadata_(metadata) {}

  // The existing documents that match, in the query's order (by path when it names none).
  const std::vector<DocumentSnapshot>& documents() const { return documents_; }
  std::size_t size() const { return documents_.size(); }
  bool empty() const { return documents_.empty(); }
  const SnapshotMetadata& metadata() const { return metadata_; }

  bool operator==(const QuerySnapshot&) const = default;

 private:
  std::vector<DocumentSnapshot> documents_;
  SnapshotMetadata metadata_;
};

}  // namespace quorvel::cloud

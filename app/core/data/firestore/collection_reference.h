#pragma once

#include "core/data/firestore/query.h"

namespace quorvel::cloud {

// A collection of the tree; as a query it gives every document of the collection.
class CollectionReference : public Query {
 public:
  CollectionReference() = default;
  CollectionReference(std::shared_ptr<CloudClient> client, ResourcePath path);

  const ResourcePath& path() const { return spec_.collection; }
  const std::string& id() const { return spec_.collection.lastSegment(); }
  std::string pathText() const { return spec_.collection.toString(); }

  DocumentReference doc(std::string_view id) const;  // the id is checked
  DocumentReference newDoc() const;                  // a new random id of 20 letters and digits
  // Adds a document under a new id; gives its reference once the server has it.
  QCoro::Task<DocumentReference> add(ValueMap data) const;
};

}  // namespace quorvel::cloud

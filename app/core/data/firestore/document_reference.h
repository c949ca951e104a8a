#pragma once

#include "core/data/firestore/listener_registration.h"
#include "core/data/firestore/snapshots.h"
#include "core/data/firestore/value.h"

#include <QCoroTask>

#include <exception>
#include <functional>
#include <memory>

namespace quorvel::cloud {

class CloudClient;
class CollectionReference;

using DocumentListener = std::function<void(const DocumentSnapshot&)>;
// Called once when the listener fails; it is then removed (with "permission-denied" the server
// refused it, with another code the caller may listen again).
using ListenerErrorHandler = std::function<void(std::exception_ptr)>;

// A document of the tree as seen from one device's client. Cheap to copy; keeps the client alive.
class DocumentReference {
 public:
  DocumentReference() = default;
  DocumentReference(std::shared_ptr<CloudClient> client, ResourcePath path);

  const ResourcePath& path() const { return path_; }
  const std::string& id() const { return path_.lastSegment(); }
  std::string pathText() const { return path_.toString(); }
  CollectionReference parent() const;
  CollectionReference collection(std::string_view id) const;  // the id is checked
  const std::shared_ptr<CloudClient>& client() const { return client_; }

  QCoro::Task<DocumentSnapshot> get(Source source = Source::standard) const;
  QCoro::Task<void> set(ValueMap data) const;
  QCoro::Task<void> merge(ValueMap data) const;
  QCoro::Task<void> update(ValueMap data) const;
  QCoro::Task<void> remove() const;

  // The first snapshot comes from the cache when it holds the document (or while offline), then
  // from the server; later ones follow every change.
  ListenerRegistration listen(DocumentListener onNext, ListenerErrorHandler onError,
                              MetadataChanges metadata = MetadataChanges::exclude) const;

  bool operator==(const DocumentReference& other) const { return path_ == other.path_ && client_ == other.client_; }

 private:
  std::shared_ptr<CloudClient> client_;
  ResourcePath path_;
};

}  // namespace quorvel::cloud

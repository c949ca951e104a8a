/*
 * Gives DryRunWrite read and query methods that refuse every call, so a set-up body run against it
 * fails as soon as it asks for stored data.
 */
#include "core/data/firestore/set_up_write.h"

#include "core/errors/exceptions.h"

namespace quorvel {

QCoro::Task<StoredDocument> DryRunWrite::read(cloud::DocumentReference) {
  throw StateError("a dry run does not read");
  // The co_return is never reached, but it makes this a coroutine, so the error surfaces when the
  // task is awaited.
  co_return StoredDocument{};
}

QCoro::Task<QueriedDocuments> DryRunWrite::queryAll(cloud::CollectionReference) {
  throw StateError("a dry run does not read");
  co_return QueriedDocuments{};
}

QCoro::Task<QueriedDocuments> DryRunWrite::queryEqual(cloud::CollectionReference, std::string, cloud::Value) {
  throw StateError("a dry run does not read");
  co_return QueriedDocuments{};
}

QCoro::Task<QueriedDocuments> DryRunWrite::queryContaining(cloud::CollectionReference, std::string, cloud::Value) {
  throw StateError("a dry run does not read");
  co_return QueriedDocuments{};
}

}  // namespace quorvel

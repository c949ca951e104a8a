/*
 * Fetches one document or a whole collection with the server named as the source, and hands back
 * plain field maps in place of the client's snapshots.
 */
#include "core/data/firestore/server_doc.h"

#include "core/data/firestore/query.h"

namespace quorvel {

QCoro::Task<std::optional<cloud::ValueMap>> firestoreServerDoc(cloud::DocumentReference document) {
  auto read = document.get(cloud::Source::server);
  const cloud::DocumentSnapshot snapshot = co_await read;
  co_return snapshot.data();
}

QCoro::Task<std::map<std::string, cloud::ValueMap>> firestoreServerDocs(cloud::CollectionReference collection) {
  auto read = collection.get(cloud::Source::server);
  const cloud::QuerySnapshot snapshot = co_await read;
  std::map<std::string, cloud::ValueMap> documents;
  // The map sorts by id, so the snapshot's order is lost; a document without data is left out.
  for (const auto& document : snapshot.documents())
    if (auto data = document.data()) documents.emplace(document.id(), std::move(*data));
  co_return documents;
}

}  // namespace quorvel

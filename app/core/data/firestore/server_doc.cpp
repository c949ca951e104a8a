#include "core/data/firestore/server_doc.h"

namespace quorvel {

QCoro::Task<std::optional<cloud::ValueMap>> firestoreServerDoc(cloud::DocumentReference document) {
  auto read = document.get(cloud::Source::server);
  const cloud::DocumentSnapshot snapshot = co_await read;
  co_return snapshot.data();
}

}  // namespace quorvel

#pragma once

// The client's listeners as streams: each listen starts a cloud listener, cancelling removes it.
// A failed listener gives its error and the stream ends (the client drops a failed listener).

#include "core/data/firestore/document_reference.h"
#include "core/data/firestore/query.h"
#include "core/providers/stream.h"

#include <memory>

namespace quorvel {

namespace snapshot_detail {

template <class Snapshot, class Target>
class ListenerSource final : public stream_detail::Source<Snapshot> {
 public:
  ListenerSource(Target target, cloud::MetadataChanges metadata) : target_(std::move(target)), metadata_(metadata) {}

  StreamSubscription<Snapshot> listen(StreamHandlers<Snapshot> handlers) override {
    auto registration = std::make_shared<cloud::ListenerRegistration>();
    typename StreamController<Snapshot>::Callbacks callbacks;
    callbacks.onCancel = [registration] { registration->remove(); };
    auto output = std::make_shared<StreamController<Snapshot>>(std::move(callbacks));
    auto subscription = output->stream().listen(std::move(handlers));
    // The listener holds the output and the output's callbacks hold the listener's registration;
    // cancelling removes the listener, and closing lets the callbacks go.
    *registration = target_.listen(
        [output](const Snapshot& snapshot) {
          if (!output->isClosed()) output->add(snapshot);
        },
        [output](std::exception_ptr error) {
          if (output->isClosed()) return;
          output->addError(CaughtError{error, "cloud listener"});
          output->close();
        },
        metadata_);
    return subscription;
  }
  bool isBroadcast() const override { return false; }

 private:
  Target target_;
  cloud::MetadataChanges metadata_;
};

}  // namespace snapshot_detail

inline Stream<cloud::DocumentSnapshot> snapshotsOf(const cloud::DocumentReference& document,
                                                   cloud::MetadataChanges metadata = cloud::MetadataChanges::exclude) {
  return Stream<cloud::DocumentSnapshot>(
      std::make_shared<snapshot_detail::ListenerSource<cloud::DocumentSnapshot, cloud::DocumentReference>>(document,
                                                                                                       metadata));
}

inline Stream<cloud::QuerySnapshot> snapshotsOf(const cloud::Query& query,
                                                cloud::MetadataChanges metadata = cloud::MetadataChanges::exclude) {
  return Stream<cloud::QuerySnapshot>(
      std::make_shared<snapshot_detail::ListenerSource<cloud::QuerySnapshot, cloud::Query>>(query, metadata));
}

// The document's snapshots with metadata changes, without the cached ones that say it does not
// exist (a cold cache is no evidence that the document is gone).
inline Stream<cloud::DocumentSnapshot> decisiveSnapshots(const cloud::DocumentReference& document) {
  return snapshotsOf(document, cloud::MetadataChanges::include).where([](const cloud::DocumentSnapshot& snapshot) {
    return snapshot.exists() || !snapshot.metadata().fromCache;
  });
}

}  // namespace quorvel

/*
 * Streams the current restaurant's receipt layout by listening to one settings document and
 * parsing each snapshot. A change of business id or cloud client rebuilds the stream.
 */
#include "features/printing/providers/receipt_layout_provider.h"

#include "core/data/business/business_scope.h"
#include "core/data/firebase/cloud_app_provider.h"
#include "core/data/firestore/firestore_business_paths.h"
#include "core/data/firestore/resilient_stream.h"
#include "core/data/firestore/snapshot_streams.h"
#include "core/data/firestore/tolerant_parse.h"

namespace quorvel {

namespace {

// A snapshot without data is parsed as well: fromMap gets null and chooses the layout for that
// case.
ReceiptLayoutSettings layoutOf(const cloud::DocumentSnapshot& snapshot) {
  return cloud::parseDoc(
      snapshot.id(), [&] { return ReceiptLayoutSettings::fromMap(snapshot.data() ? &*snapshot.data() : nullptr); },
      "receipt layout");
}

}  // namespace

const StreamProvider<ReceiptLayoutSettings> receiptLayoutProvider{"receiptLayoutProvider", [](Ref ref) {
  const std::string businessId = ref.watch(currentBusinessIdProvider);
  // Returns before the cloud client is watched, as no path can be built from an empty id.
  if (businessId.empty()) return Stream<ReceiptLayoutSettings>::value(ReceiptLayoutSettings::defaults());
  const cloud::FirestoreBusinessPaths paths(ref.watch(cloudClientProvider));
  cloud::DocumentReference document = paths.settings(businessId).doc("receiptLayout");
  // The lambda owns a copy of the reference because it can be called again, to listen anew, after
  // this build has returned.
  return resilientStream<cloud::DocumentSnapshot>([document] { return decisiveSnapshots(document); },
                                                  "receipt layout")
      .map(&layoutOf);
}};

}  // namespace quorvel

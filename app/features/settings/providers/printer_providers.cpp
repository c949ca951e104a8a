/*
 * Builds the printer repository and the live printer list for the signed-in restaurant. The
 * repository looks up the restaurant when it needs it, while the list watches the restaurant id
 * and starts a new stream when that changes.
 */
#include "features/settings/providers/printer_providers.h"

#include "core/data/business/business_scope.h"
#include "core/data/firebase/cloud_app_provider.h"
#include "core/data/firebase/online_writer_provider.h"
#include "core/data/firestore/firestore_business_paths.h"
#include "core/data/firestore/resilient_stream.h"
#include "core/data/firestore/snapshot_streams.h"
#include "core/data/firestore/tolerant_parse.h"
#include "features/auth/providers/member_providers.h"

namespace quorvel {

const Provider<std::shared_ptr<PrinterRepository>> printerRepositoryProvider{
    "printerRepositoryProvider", [](Ref& ref) {
      // The id is read through the container on each call instead of watched, so a change of
      // restaurant reaches the existing repository without a rebuild.
      ProviderContainer& container = ref.container();
      return std::make_shared<PrinterRepository>(
          [&container] { return container.read(currentBusinessIdProvider); }, ref.watch(cloudClientProvider),
          liveMemberReader(ref), ref.watch(onlineWriterProvider));
    }};

namespace {
std::vector<PrinterConfig> printersOfSnapshot(const cloud::QuerySnapshot& snapshot) {
  return cloud::parseSnapshotDocs(snapshot, &PrinterConfig::fromDoc, "printers");
}
}  // namespace

const StreamProvider<std::vector<PrinterConfig>> printerConfigsProvider{
    "printerConfigsProvider",
    [](Ref ref) {
      const std::string businessId = ref.watch(currentBusinessIdProvider);
      // Returns before a path is built from an empty id.
      if (businessId.empty()) return Stream<std::vector<PrinterConfig>>::value({});
      // Firestore's orderBy leaves out documents that lack the field, so a printer stored without
      // a "name" isn't listed.
      const cloud::Query query =
          cloud::FirestoreBusinessPaths(ref.watch(cloudClientProvider)).printers(businessId).orderBy("name");
      return resilientStream<cloud::QuerySnapshot>([query] { return snapshotsOf(query); }, "printers")
          .map(&printersOfSnapshot);
    },
    {.autoDispose = true}};

}  // namespace quorvel

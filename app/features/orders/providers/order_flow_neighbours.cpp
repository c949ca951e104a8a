#include "features/orders/providers/order_flow_neighbours.h"

#include "core/data/business/business_scope.h"
#include "core/data/firebase/cloud_app_provider.h"
#include "core/data/firebase/online_writer_provider.h"
#include "core/data/firestore/firestore_business_paths.h"
#include "core/data/firestore/online_writer.h"
#include "core/errors/exceptions.h"
#include "features/auth/providers/member_providers.h"
#include "features/orders/services/sales_permissions.h"

namespace quorvel {
namespace {

QCoro::Task<void> deliveryFeeSaved() { co_return; }

QCoro::Task<void> rememberFeeOnline(std::shared_ptr<OnlineWriter> writer, std::shared_ptr<cloud::CloudClient> client,
                                    std::string businessId, MemberReader member, double fee) {
  if (businessId.empty()) throw FriendlyMessageException("No restaurant is signed in.");
  auto saving = writer->saveVoid([client, businessId, member, fee](SetUpWrite& write) {
    requireActiveMember(member(), "take orders");
    write.merge(cloud::FirestoreBusinessPaths(client).settings(businessId).doc("setup"),
                cloud::ValueMap{{"deliveryFee", fee}});
    return deliveryFeeSaved();
  });
  co_await std::move(saving);
}

}  // namespace

const Provider<AsyncValue<std::chrono::seconds>> orderStaleClaimTimeoutProvider{
    "orderStaleClaimTimeoutProvider",
    [](Ref&) { return AsyncValue<std::chrono::seconds>::data(kDefaultStaleClaimTimeout); }};

const Provider<DeliveryFeeMemory> deliveryFeeMemoryProvider{
    "deliveryFeeMemoryProvider", [](Ref& ref) -> DeliveryFeeMemory {
      auto writer = ref.watch(onlineWriterProvider);
      auto client = ref.watch(cloudClientProvider);
      const std::string businessId = ref.watch(currentBusinessIdProvider);
      MemberReader member = liveMemberReader(ref);
      return [writer, client, businessId, member](double fee) {
        return rememberFeeOnline(writer, client, businessId, member, fee);
      };
    }};

}  // namespace quorvel

/*
 * Assembles the settings writer from the current restaurant id, the live member reader, the online
 * writer and the cloud client.
 */
#include "features/settings/providers/settings_writer_provider.h"

#include "core/data/business/business_scope.h"
#include "core/data/firebase/cloud_app_provider.h"
#include "core/data/firebase/online_writer_provider.h"
#include "features/auth/providers/member_providers.h"
#include "features/settings/services/settings_writer.h"

namespace quorvel {

// The writer keeps the id it was built with, so the id has to be watched for saves to follow a
// change of restaurant.
const Provider<std::shared_ptr<SettingsWriter>> settingsWriterProvider{"settingsWriterProvider", [](Ref& ref) {
  return std::make_shared<SettingsWriter>(ref.watch(currentBusinessIdProvider), liveMemberReader(ref),
                                          ref.watch(onlineWriterProvider), ref.watch(cloudClientProvider));
}};

}  // namespace quorvel

/*
 * Streams the current restaurant's settings document and offers it in two strengths. The first
 * provider follows the business id and lets absent settings pass as none. The second derives from
 * it and turns that none into a failure with a message for the person at the screen.
 * requireBusinessSettings then unwraps the stricter one for code that needs the settings at once.
 */
#include "core/data/business/business_settings_provider.h"

#include "core/data/firebase/cloud_app_provider.h"
#include "core/data/business/business_scope.h"
#include "core/data/firestore/firestore_business_paths.h"
#include "core/data/firestore/resilient_stream.h"
#include "core/data/firestore/snapshot_streams.h"
#include "core/data/firestore/tolerant_parse.h"
#include "core/providers/known.h"

namespace quorvel {

namespace {

MaybeBusinessSettings settingsOf(const cloud::DocumentSnapshot& snapshot) {
  // Absence is an ordinary state at this level, so it bypasses parseDoc and its reporting.
  if (!snapshot.data()) return std::nullopt;
  return cloud::parseDoc(
      snapshot.id(), [&] { return MaybeBusinessSettings(BusinessSettings::fromMap(*snapshot.data())); },
      "business settings");
}

}  // namespace

const StreamProvider<MaybeBusinessSettings> businessSettingsProvider{"businessSettingsProvider", [](Ref ref) {
  const std::string businessId = ref.watch(currentBusinessIdProvider);
  // Gives a settled none rather than an empty stream, so the stricter provider sees missing
  // settings instead of loading.
  if (businessId.empty()) return Stream<MaybeBusinessSettings>::value(std::nullopt);
  const cloud::FirestoreBusinessPaths paths(ref.watch(cloudClientProvider));
  cloud::DocumentReference document = paths.settings(businessId).doc("setup");
  return resilientStream<cloud::DocumentSnapshot>([document] { return decisiveSnapshots(document); },
                                                  "business settings")
      .map(&settingsOf);
}};

const Provider<AsyncValue<BusinessSettings>> knownBusinessSettingsProvider{
    "knownBusinessSettingsProvider", [](Ref& ref) {
      return deriveKnown(ref.watch(businessSettingsProvider), [](const MaybeBusinessSettings& settings) {
        if (!settings) throw FriendlyMessageException(kSettingsMissingMessage);
        return *settings;
      });
    }};

BusinessSettings requireBusinessSettings(const AsyncValue<BusinessSettings>& settings) {
  return requireKnown(settings);
}

}  // namespace quorvel

#include "features/shifts/providers/opening_hours_provider.h"

#include "core/data/business/business_scope.h"
#include "core/data/business/business_settings_provider.h"
#include "core/reporting/error_reporter.h"
#include "core/providers/known.h"
#include "features/shifts/data/store_hours_cache.h"

namespace quorvel {

namespace {

// The device copy for the current restaurant; none for an empty id. A copy that can't be read
// is reported and counts as none.
const Provider<std::optional<StoreHours>> keptStoreHoursProvider{
    "keptStoreHoursProvider", [](Ref& ref) -> std::optional<StoreHours> {
      const std::string businessId = ref.watch(currentBusinessIdProvider);
      if (businessId.empty()) return std::nullopt;
      try {
        return ref.watch(storeHoursCacheProvider)->read(businessId);
      } catch (...) {
        ErrorReporter::report(std::current_exception(), {}, QStringLiteral("kept opening hours read"));
        return std::nullopt;
      }
    }};

void keepOpeningHours(const std::shared_ptr<StoreHoursCache>& cache, const std::string& businessId,
                      const StoreHours& hours) {
  try {
    cache->remember(businessId, hours);
  } catch (...) {
    ErrorReporter::report(std::current_exception(), {}, QStringLiteral("keep opening hours"));
  }
}

}  // namespace

const Provider<OpeningHours> openingHoursProvider{"openingHoursProvider", [](Ref& ref) -> OpeningHours {
  const std::string businessId = ref.watch(currentBusinessIdProvider);
  const AsyncValue<MaybeBusinessSettings> settings = ref.watch(businessSettingsProvider);
  const FactState state = factState(settings);
  if (state == FactState::known) {
    const StoreHours hours = settings.value() ? settings.value()->storeHours : StoreHours();
    if (!hours.isComplete()) return OpeningHoursMissing{};
    if (!businessId.empty()) keepOpeningHours(ref.read(storeHoursCacheProvider), businessId, hours);
    return OpeningHoursKnown{hours};
  }
  // Only until the settings are known: the device copy bridges start-up and lost connections.
  if (auto kept = ref.watch(keptStoreHoursProvider)) return OpeningHoursKnown{*kept};
  if (state == FactState::failed) return OpeningHoursUnknown{settings.error()};
  return OpeningHoursUnknown{};
}};

}  // namespace quorvel

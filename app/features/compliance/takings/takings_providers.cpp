/*
 * Turns a day's orders and bills into takings that screens can watch, and picks the open day's
 * takings for today. Data runs from the two history providers through deriveTakings, and today's
 * provider only chooses which day to follow. Each result is recomputed when something it watches
 * changes.
 */
#include "features/compliance/takings/takings_providers.h"

#include "core/reporting/error_reporter.h"
#include "core/providers/known.h"
#include "core/providers/providers.h"
#include "features/shifts/providers/business_today_provider.h"

namespace quorvel {

const ProviderFamily<Provider<AsyncValue<DayTakings>>, std::string> dayTakingsProvider{
    "dayTakingsProvider",
    [](Ref& ref, const std::string& dayId) -> AsyncValue<DayTakings> {
      const auto both = bothKnown(ref.watch(historyOrdersProvider(dayId)), ref.watch(historyBillsProvider(dayId)));
      if (factState(both) != FactState::known) {
        return deriveKnown(both, [](const auto&) { return DayTakings{}; });
      }
      try {
        // The pair holds orders first and bills second, while deriveTakings takes the bills first.
        return AsyncValue<DayTakings>::data(deriveTakings(both.value().second, dayId, both.value().first));
      } catch (...) {
        // Must be read inside the catch block, while the exception is still the current one.
        const CaughtError caught = CaughtError::current("dayTakingsProvider");
        ErrorReporter::report(caught.error, QString::fromStdString(caught.stack), QStringLiteral("day takings"));
        return AsyncValue<DayTakings>::error(caught);
      }
    },
    ProviderOptions{.autoDispose = true}};

const Provider<AsyncValue<DayTakings>> todayTakingsProvider{
    "todayTakingsProvider",
    [](Ref& ref) -> AsyncValue<DayTakings> {
      const auto openDay = ref.watch(openDayProvider);
      switch (factState(openDay)) {
        case FactState::failed: return AsyncValue<DayTakings>::error(*openDay.errorOrNull());
        case FactState::loading: return AsyncValue<DayTakings>::loading();
        case FactState::known: break;
      }
      // A known answer can still be that no day is open, so this is checked before the id is read.
      if (!openDay.value()) return AsyncValue<DayTakings>::data(noSalesTakings());
      return ref.watch(dayTakingsProvider(openDay.value()->id));
    },
    ProviderOptions{.autoDispose = true}};

// The two sources are dropped rather than the takings, which watch both and follow them; dropping
// the takings alone would derive them again from the same lists.
void retryDayTakings(ProviderContainer& container, const std::string& dayId) {
  container.invalidate(historyOrdersProvider(dayId));
  container.invalidate(historyBillsProvider(dayId));
}

}  // namespace quorvel

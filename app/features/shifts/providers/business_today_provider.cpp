/*
 * Turns the stream of the open day into its id and joins that id with the calendar and the clock
 * into the current business day. The notifier arms one timer for the next moment that matters and
 * rebuilds itself when it fires; recheck forces the same rebuild by hand.
 */
#include "features/shifts/providers/business_today_provider.h"

#include "core/data/sales/sales_repository_providers.h"
#include "core/platform/clock.h"
#include "core/platform/health/device_health_provider.h"
#include "core/providers/known.h"
#include "features/shifts/providers/business_calendar_providers.h"

namespace quorvel {

const StreamProvider<std::optional<OpenDay>> openDayProvider{
    "openDayProvider", [](Ref ref) { return ref.watch(realSalesRepositoryProvider)->watchOpenDay(); }};

const Provider<std::optional<std::string>> openDayIdProvider{
    "openDayIdProvider", [](Ref& ref) -> std::optional<std::string> {
      const AsyncValue<std::optional<OpenDay>> openDay = ref.watch(openDayProvider);
      if (factState(openDay) != FactState::known || !openDay.value()) return std::nullopt;
      return openDay.value()->id;
    }};

const StreamProvider<std::optional<std::string>> lastCashedOutDayProvider{
    "lastCashedOutDayProvider",
    [](Ref ref) { return ref.watch(realSalesRepositoryProvider)->watchLastCashedOutDay(); },
    ProviderOptions{.autoDispose = true}};

BusinessTodayNotifier::BusinessTodayNotifier() = default;
BusinessTodayNotifier::~BusinessTodayNotifier() = default;

BusinessToday BusinessTodayNotifier::build(Ref& ref) {
  // Drops the timer of the last build, so at most one is pending.
  timer_.reset();
  ref.onDispose([this] { timer_.reset(); });
  std::optional<BusinessCalendar> calendar = ref.watch(businessCalendarProvider);
  std::optional<std::string> openDayId = ref.watch(openDayIdProvider);
  const Instant now = ref.watch(clockProvider)();
  if (calendar && openDayId) {
    std::optional<Instant> next;
    for (const Instant candidate : {calendar->closingOf(*openDayId), calendar->nextOpeningAfter(*openDayId)}) {
      // Moments already past are skipped: with closing at 22:00 and the next opening at 08:00, a
      // build at 23:00 waits for 08:00, and a build after both sets no timer.
      if (candidate > now && (!next || candidate < *next)) next = candidate;
    }
    if (next) {
      // Rounded up, so the timer never fires before its instant.
      const auto delay = std::chrono::ceil<std::chrono::milliseconds>(next->since(now));
      timer_ = Clock::current().startTimer(delay, [this, ref] {
        if (!ref.mounted()) return;
        // Moves the running timer out before the rebuild, whose reset of timer_ would otherwise
        // destroy it inside its own callback.
        fired_ = std::move(timer_);
        ref.invalidateSelf();
      });
    }
  }
  return BusinessToday{now, std::move(calendar), std::move(openDayId)};
}

void BusinessTodayNotifier::recheck() {
  if (mounted()) ref().invalidateSelf();
}

const NotifierProvider<BusinessTodayNotifier> businessTodayProvider{"businessTodayProvider"};

}  // namespace quorvel

#pragma once

// The open business day of the real sales file and the live business day built on it.

#include "core/data/sales/open_day.h"
#include "core/providers/notifier_provider.h"
#include "core/providers/provider.h"
#include "core/providers/stream_provider.h"
#include "features/shifts/models/business_today.h"

#include <memory>
#include <optional>
#include <string>

namespace quorvel {

class ClockTimer;

// The open day of the real sales file; stays loading for an empty business id.
extern const StreamProvider<std::optional<OpenDay>> openDayProvider;
// The open day's id; none while no day is open or the day is loading or failed.
extern const Provider<std::optional<std::string>> openDayIdProvider;
// The newest cashed-out day of the real sales file; auto-disposed.
extern const StreamProvider<std::optional<std::string>> lastCashedOutDayProvider;

// The business day now. While a day is open, one timer rebuilds it at the earlier of the day's
// closing and the next opening still ahead, so cash out turns due by itself.
class BusinessTodayNotifier : public Notifier<BusinessToday> {
 public:
  BusinessTodayNotifier();
  ~BusinessTodayNotifier() override;
  BusinessToday build(Ref& ref) override;
  // Builds again with a fresh time (the app was resumed; the wall clock may have jumped).
  void recheck();

 private:
  std::unique_ptr<ClockTimer> timer_;
  std::unique_ptr<ClockTimer> fired_;  // kept until the next fire: it is still on the stack when it fires
};

extern const NotifierProvider<BusinessTodayNotifier> businessTodayProvider;

}  // namespace quorvel

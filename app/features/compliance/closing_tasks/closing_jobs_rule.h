#pragma once

#include "core/providers/async_value.h"
#include "features/compliance/closing_tasks/closing_task.h"

#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace quorvel {

// Every current job is ticked, or there are none.
struct ClosingJobsClear {
  bool operator==(const ClosingJobsClear&) const = default;
};
// Cash out must wait.
struct ClosingJobsRefused {
  std::string message;
  std::vector<ClosingTask> unticked;  // in list order; empty when the ticks couldn't be read
  bool operator==(const ClosingJobsRefused&) const = default;
};
// The jobs couldn't be read, or only the cache said there are none: cash out goes on and says so.
struct ClosingJobsUnchecked {
  bool operator==(const ClosingJobsUnchecked&) const = default;
};
struct ClosingJobsLoading {
  bool operator==(const ClosingJobsLoading&) const = default;
};
using ClosingJobsCheck = std::variant<ClosingJobsClear, ClosingJobsRefused, ClosingJobsUnchecked, ClosingJobsLoading>;

using ClosingTicks = std::set<std::string>;

// The one rule Cash Out and the checklist share.
ClosingJobsCheck closingJobsCheck(const AsyncValue<ClosingTasksSnapshot>& tasks, const AsyncValue<ClosingTicks>& ticks);
// The refusal's message; none for the other verdicts.
std::optional<std::string> closingJobsRefusal(const ClosingJobsCheck& check);

inline constexpr const char* kClosingJobsUncheckedNote = "Closing jobs could not be checked.";
inline constexpr const char* kClosingTicksUnreadable = "Couldn't load the closing checklist. Try again.";

}  // namespace quorvel

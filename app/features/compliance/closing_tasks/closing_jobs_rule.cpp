/*
 * Turns the job list and its ticks into one verdict for cash out. The order of the tests is the
 * rule: failures are judged before loading, and values are read after both are known.
 */
#include "features/compliance/closing_tasks/closing_jobs_rule.h"

#include "core/providers/known.h"

namespace quorvel {

ClosingJobsCheck closingJobsCheck(const AsyncValue<ClosingTasksSnapshot>& tasks, const AsyncValue<ClosingTicks>& ticks) {
  // Unreadable ticks block cash out even when the jobs failed too, so this test must stay ahead of
  // the next one.
  if (factState(ticks) == FactState::failed) return ClosingJobsRefused{kClosingTicksUnreadable, {}};
  if (factState(tasks) == FactState::failed) return ClosingJobsUnchecked{};
  if (factState(tasks) == FactState::loading || factState(ticks) == FactState::loading) return ClosingJobsLoading{};
  const ClosingTasksSnapshot& snapshot = tasks.value();
  // A document missing from the cache may still exist on the server, so this can't count as having
  // no jobs.
  if (!snapshot.exists && snapshot.fromCache) return ClosingJobsUnchecked{};
  std::vector<ClosingTask> unticked;
  // Ticks whose job is no longer in the list have no effect.
  for (const ClosingTask& task : snapshot.tasks)
    if (!ticks.value().contains(task.id)) unticked.push_back(task);
  if (unticked.empty()) return ClosingJobsClear{};
  const std::string message = unticked.size() == 1
                                  ? std::string("1 closing job not ticked. Tick it to cash out.")
                                  : std::to_string(unticked.size()) + " closing jobs not ticked. Tick them to cash out.";
  return ClosingJobsRefused{message, std::move(unticked)};
}

std::optional<std::string> closingJobsRefusal(const ClosingJobsCheck& check) {
  if (const auto* refused = std::get_if<ClosingJobsRefused>(&check)) return refused->message;
  return std::nullopt;
}

}  // namespace quorvel

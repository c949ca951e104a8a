#pragma once

// The closing jobs of the restaurant (one cloud document), this till's ticks of them for the
// open day (device preferences), their writer and the verdict that can hold Cash Out back.

#include "core/data/sales/cash_out_blockers.h"
#include "core/providers/async_value.h"
#include "core/providers/notifier_provider.h"
#include "core/providers/provider.h"
#include "core/providers/stream_provider.h"
#include "features/auth/models/member_model.h"
#include "features/compliance/closing_tasks/closing_jobs_rule.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

class OnlineWriter;
namespace cloud {
class CloudClient;
}

extern const StreamProvider<ClosingTasksSnapshot> closingTasksProvider;

// Where ticks are kept: the device preferences by default; tests make it fail.
struct ClosingTicksStore {
  std::function<std::optional<std::vector<std::string>>(const std::string& key)> read;
  std::function<void(const std::string& key, const std::vector<std::string>& ids)> write;
  std::function<std::vector<std::string>()> keys;
  std::function<void(const std::string& key)> remove;
};
extern const Provider<ClosingTicksStore> closingTicksStoreProvider;

// "closing_ticks::<business id>::<day id>".
std::string closingTicksKey(const std::string& businessId, const std::string& dayId);

// The ids of the jobs ticked on this till for the open day.
class ClosingTaskTicks : public Notifier<AsyncValue<ClosingTicks>> {
 public:
  AsyncValue<ClosingTicks> build(Ref& ref) override;
  // Ticks or unticks one job and stores the set. The set changes at once, so quick toggles each
  // start from the latest; a store that fails takes this change back (unless a later toggle
  // changed the set meanwhile) and throws, so nothing counts a tick that was not kept.
  void toggle(const std::string& jobId);
};
extern const NotifierProvider<ClosingTaskTicks> closingTaskTicksProvider;

class ClosingTasksWriter {
 public:
  ClosingTasksWriter(std::string businessId, std::shared_ptr<cloud::CloudClient> client,
                     std::shared_ptr<OnlineWriter> writer, MemberReader member);
  // Writes the whole list, positions 0..n-1 in list order; needs "closingTasksWrite".
  QCoro::Task<void> save(std::vector<ClosingTask> tasks) const;

 private:
  std::string businessId_;
  std::shared_ptr<cloud::CloudClient> client_;
  std::shared_ptr<OnlineWriter> writer_;
  MemberReader member_;
};
// None without a restaurant.
extern const Provider<std::shared_ptr<ClosingTasksWriter>> closingTasksWriterProvider;
extern const Provider<bool> canEditClosingTasksProvider;

// Open tables and uncollected takeout of the real sales file, also in training.
extern const StreamProvider<CashOutBlockers> cashOutBlockersProvider;

// The verdict once both the jobs and the ticks have answered.
QCoro::Task<ClosingJobsCheck> awaitClosingJobsCheck(Ref ref);

}  // namespace quorvel

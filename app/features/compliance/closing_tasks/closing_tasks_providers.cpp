/*
 * Connects the closing jobs, their ticks and the cash-out check to the app's providers. The job
 * list is a cloud document shared through the business, while ticks are kept in device preferences
 * under a key made of business and open day. ClosingTaskTicks loads and toggles that set,
 * ClosingTasksWriter saves an edited list after a permission check, and awaitClosingJobsCheck
 * brings list and ticks together for closingJobsCheck. An empty business id means there is no
 * business yet, and each provider has its own quiet answer for it.
 */
#include "features/compliance/closing_tasks/closing_tasks_providers.h"

#include "core/data/business/business_scope.h"
#include "core/data/firebase/cloud_app_provider.h"
#include "core/data/firebase/online_writer_provider.h"
#include "core/data/firestore/firestore_business_paths.h"
#include "core/data/firestore/online_writer.h"
#include "core/data/firestore/resilient_stream.h"
#include "core/data/firestore/snapshot_streams.h"
#include "core/data/sales/sales_repository.h"
#include "core/data/sales/sales_repository_providers.h"
#include "core/reporting/error_reporter.h"
#include "core/errors/exceptions.h"
#include "core/platform/device_preferences.h"
#include "core/platform/device_preferences_provider.h"
#include "core/providers/known.h"
#include "core/providers/providers.h"
#include "features/auth/providers/member_providers.h"
#include "features/auth/services/permission_checks.h"
#include "features/shifts/providers/business_today_provider.h"

namespace quorvel {

namespace {

constexpr const char* kTicksPrefix = "closing_ticks";
constexpr std::string_view kClosingTasksSwitch = "closingTasksWrite";

std::string ticksPrefixOf(const std::string& businessId) {
  // The closing "::" keeps businesses apart: without it the prefix for "b1" would also match the
  // keys of "b12", and toggle's clean-up would remove them.
  return std::string(kTicksPrefix) + "::" + businessId + "::";
}

}  // namespace

const StreamProvider<ClosingTasksSnapshot> closingTasksProvider{
    "closingTasksProvider", [](Ref ref) {
      const std::string businessId = ref.watch(currentBusinessIdProvider);
      // This snapshot has exists and fromCache both false, so closingJobsCheck finds no jobs in it
      // and doesn't call the list unchecked.
      if (businessId.empty()) return Stream<ClosingTasksSnapshot>::value(ClosingTasksSnapshot{});
      const cloud::DocumentReference document =
          cloud::FirestoreBusinessPaths(ref.watch(cloudClientProvider)).closingTasks(businessId);
      return resilientStream<ClosingTasksSnapshot>(
          [document] {
            // Metadata changes are included because the step from cache to server may leave the
            // data as it was; without them fromCache could stay true and the verdict unchecked.
            return snapshotsOf(document, cloud::MetadataChanges::include).map(&parseClosingTasksDoc);
          },
          "closing tasks");
    }};

const Provider<ClosingTicksStore> closingTicksStoreProvider{
    "closingTicksStoreProvider", [](Ref& ref) {
      std::shared_ptr<DevicePreferences> prefs = ref.watch(devicePreferencesProvider);
      // Each function holds its own share of the preferences, so a copy of the store keeps working
      // by itself.
      return ClosingTicksStore{
          [prefs](const std::string& key) { return prefs->getStringList(key); },
          [prefs](const std::string& key, const std::vector<std::string>& ids) { prefs->setStringList(key, ids); },
          [prefs] { return prefs->keys(); },
          [prefs](const std::string& key) { prefs->remove(key); },
      };
    }};

std::string closingTicksKey(const std::string& businessId, const std::string& dayId) {
  return ticksPrefixOf(businessId) + dayId;
}

// Watches the business, the open day and the store, so a change of day or business builds the set
// again from its own key. No open day and no stored list both give an empty set, while a failed
// read becomes an error value, which closingJobsCheck turns into a refusal.
AsyncValue<ClosingTicks> ClosingTaskTicks::build(Ref& ref) {
  const std::string businessId = ref.watch(currentBusinessIdProvider);
  const std::optional<std::string> dayId = ref.watch(openDayIdProvider);
  const ClosingTicksStore store = ref.watch(closingTicksStoreProvider);
  if (businessId.empty() || !dayId) return AsyncValue<ClosingTicks>::data({});
  try {
    const auto stored = store.read(closingTicksKey(businessId, *dayId));
    return AsyncValue<ClosingTicks>::data(stored ? ClosingTicks(stored->begin(), stored->end()) : ClosingTicks{});
  } catch (...) {
    return AsyncValue<ClosingTicks>::error(CaughtError::current("closing ticks"));
  }
}

// Shows the new set at once, then writes it, and puts the old set back if the write throws.
// Business and day are read afresh, so the write goes to the day open at the moment of the call.
void ClosingTaskTicks::toggle(const std::string& jobId) {
  const std::string businessId = ref().read(currentBusinessIdProvider);
  const std::optional<std::string> dayId = ref().read(openDayIdProvider);
  if (businessId.empty() || !dayId) throw FriendlyMessageException("No business day open.");
  // Throws while the ticks are loading or failed; starting from an empty set instead would
  // overwrite stored ticks that were never read.
  const ClosingTicks before = requireKnown(state());
  ClosingTicks next = before;
  // erase gives 0 when the id wasn't there, so one call unticks a ticked job and ticks an unticked
  // one.
  if (!next.erase(jobId)) next.insert(jobId);
  setState(AsyncValue<ClosingTicks>::data(next));
  const ClosingTicksStore store = ref().read(closingTicksStoreProvider);
  try {
    store.write(closingTicksKey(businessId, *dayId), std::vector<std::string>(next.begin(), next.end()));
  } catch (...) {
    // A later toggle may have changed the set from inside the store; then that one stands.
    if (mounted() && factState(state()) == FactState::known && state().value() == next)
      setState(AsyncValue<ClosingTicks>::data(before));
    throw;
  }
  // Ticks of earlier days of this restaurant are of no use any more.
  const std::string prefix = ticksPrefixOf(businessId);
  // Reached after a successful write, so a failed one removes nothing. For "b1" the prefix has 19
  // characters, and what follows is the day id. Days are compared as text, so the clean-up depends
  // on ids whose text order is their day order; the open day and later ones stay.
  for (const std::string& key : store.keys()) {
    if (key.size() > prefix.size() && key.compare(0, prefix.size(), prefix) == 0 &&
        key.substr(prefix.size()) < *dayId)
      store.remove(key);
  }
}

const NotifierProvider<ClosingTaskTicks> closingTaskTicksProvider{"closingTaskTicksProvider"};

ClosingTasksWriter::ClosingTasksWriter(std::string businessId, std::shared_ptr<cloud::CloudClient> client,
                                       std::shared_ptr<OnlineWriter> writer, MemberReader member)
    : businessId_(std::move(businessId)),
      client_(std::move(client)),
      writer_(std::move(writer)),
      member_(std::move(member)) {}

namespace {

QCoro::Task<void> saveClosingTasksBody(SetUpWrite& write, cloud::DocumentReference document, MemberReader member,
                                       std::vector<ClosingTask> tasks) {
  // Comes before anything is put into the write, and calls the reader now, so the switches checked
  // are those at the time of saving, not those when the editor was opened.
  requireSwitch(member(), kClosingTasksSwitch);
  cloud::ValueArray stored;
  for (std::size_t i = 0; i < tasks.size(); ++i) {
    // The position comes from the place in the list; the task's own position field is ignored, so
    // a caller needn't renumber first.
    stored.push_back(cloud::ValueMap{
        {"id", tasks[i].id}, {"label", tasks[i].label}, {"position", std::int64_t(i)}});
  }
  cloud::ValueMap data;
  data.set("tasks", std::move(stored));
  data.set("updatedAt", cloud::FieldValue::serverTimestamp());
  // Merging leaves other fields of the document alone, but an array is replaced whole, so jobs
  // left out of the list are gone after the save.
  write.merge(document, std::move(data));
  co_return;
}

}  // namespace

QCoro::Task<void> ClosingTasksWriter::save(std::vector<ClosingTask> tasks) const {
  const cloud::DocumentReference document = cloud::FirestoreBusinessPaths(client_).closingTasks(businessId_);
  // The lambda owns the list and gives the coroutine a copy, so neither depends on the caller's
  // vector or on this writer while the save runs.
  return writer_->saveVoid([document, member = member_, tasks = std::move(tasks)](SetUpWrite& write) {
    return saveClosingTasksBody(write, document, member, tasks);
  });
}

const Provider<std::shared_ptr<ClosingTasksWriter>> closingTasksWriterProvider{
    "closingTasksWriterProvider", [](Ref& ref) -> std::shared_ptr<ClosingTasksWriter> {
      const std::string businessId = ref.watch(currentBusinessIdProvider);
      // Without a business there is no document to write to, so users of this provider must expect
      // a null writer.
      if (businessId.empty()) return nullptr;
      return std::make_shared<ClosingTasksWriter>(businessId, ref.watch(cloudClientProvider),
                                                  ref.watch(onlineWriterProvider), liveMemberReader(ref));
    }};

const Provider<bool> canEditClosingTasksProvider{
    "canEditClosingTasksProvider", [](Ref& ref) {
      const MemberValue member = ref.watch(currentMemberProvider);
      // A loading, failed or absent member can't edit. This is an answer for the moment;
      // saveClosingTasksBody checks the switch again when it saves.
      return member.hasValue() && member.value() && member.value()->can(kClosingTasksSwitch);
    }};

const StreamProvider<CashOutBlockers> cashOutBlockersProvider{
    "cashOutBlockersProvider",
    [](Ref ref) {
      const SalesRepositoryRef repository = ref.watch(realSalesRepositoryProvider);
      // An empty stream gives no blockers value at all, which is different from reporting that
      // nothing blocks.
      if (repository->businessId().empty()) return Stream<CashOutBlockers>::empty();
      return repository->watchCashOutBlockers();
    },
    ProviderOptions{.autoDispose = true}};

QCoro::Task<ClosingJobsCheck> awaitClosingJobsCheck(Ref ref) {
  // The two answers are awaited one after the other, and a failed one is still passed on as a
  // value, so closingJobsCheck alone decides what a failure means for cash out.
  auto tasksAnswer = awaitAnswered(ref, closingTasksProvider);
  const AsyncValue<ClosingTasksSnapshot> tasks = co_await std::move(tasksAnswer);
  auto ticksAnswer = awaitAnswered(ref, closingTaskTicksProvider);
  const AsyncValue<ClosingTicks> ticks = co_await std::move(ticksAnswer);
  co_return closingJobsCheck(tasks, ticks);
}

}  // namespace quorvel

/*
 * Reads the closing jobs document into a sorted list and makes the edits to that list.
 * parseClosingTasksDoc checks the document's shape, parses each entry through ClosingTask::parse
 * and sorts the result. The edit functions work on copies and end in renumberClosingTasks, so
 * positions match list order after every edit, including one that found nothing to change. Nothing
 * here saves the result.
 */
#include "features/compliance/closing_tasks/closing_task.h"

#include "core/data/firestore/snapshots.h"
#include "core/data/firestore/tolerant_parse.h"
#include "core/data/firestore/value.h"
#include "core/reporting/error_reporter.h"
#include "core/errors/exceptions.h"
#include "core/platform/clock_ids.h"
#include "core/format/text_trim.h"

#include <algorithm>

namespace quorvel {

namespace {

// The stored value's type as the document's writers name it.
std::string closingValueTypeName(const cloud::Value* value) {
  // A null pointer stands for a field that isn't there, and it gets the same name as a stored
  // null.
  if (!value || value->isNull()) return "Null";
  if (value->isBool()) return "bool";
  if (value->isInteger()) return "int";
  if (value->isReal()) return "double";
  if (value->isText()) return "String";
  if (value->isTimestamp()) return "Timestamp";
  if (value->isArray()) return "List";
  if (value->isMap()) return "Map";
  return "FieldValue";
}

}  // namespace

ClosingTask ClosingTask::parse(const cloud::Value& value) {
  const cloud::ValueMap* map = value.mapOrNull();
  if (!map) throw FormatException("closing job is " + closingValueTypeName(&value) + ", not a map");
  ClosingTask task;
  task.id = trimText(cloud::requiredString(*map, "id"));
  task.label = trimText(cloud::requiredString(*map, "label"));
  task.position = cloud::requiredInt(*map, "position");
  return task;
}

ClosingTasksSnapshot parseClosingTasksDoc(const cloud::DocumentSnapshot& snapshot) {
  ClosingTasksSnapshot result;
  result.fromCache = snapshot.metadata().fromCache;
  // A missing or empty document keeps exists false, but fromCache is already set, so
  // closingJobsCheck can tell a server answer from a cached one.
  if (!snapshot.exists() || !snapshot.data() || snapshot.data()->empty()) return result;
  const cloud::Value* tasks = snapshot.data()->find("tasks");
  if (!tasks || !tasks->isArray()) {
    // The report names the type that was found; the error thrown afterwards carries just the
    // general message.
    ErrorReporter::report(std::make_exception_ptr(StateError("closingTasks.tasks is " + closingValueTypeName(tasks) +
                                                             ", expected a List")),
                          QString(), QStringLiteral("closing tasks"));
    throw StateError("Couldn't load the closing jobs");
  }
  result.tasks = cloud::parseListEntries(
      tasks->asArray(), [](const cloud::Value& entry, int) { return ClosingTask::parse(entry); }, "closing tasks");
  // The id settles equal positions, so two entries at position 2 come out in the same order on
  // each reading.
  std::stable_sort(result.tasks.begin(), result.tasks.end(), [](const ClosingTask& a, const ClosingTask& b) {
    if (a.position != b.position) return a.position < b.position;
    return a.id < b.id;
  });
  // Stays true for a list without usable entries: closingJobsCheck then sees no jobs, not an
  // unknown list, even when the reading came from the cache.
  result.exists = true;
  return result;
}

std::vector<ClosingTask> renumberClosingTasks(std::vector<ClosingTask> tasks) {
  for (std::size_t i = 0; i < tasks.size(); ++i) tasks[i].position = std::int64_t(i);
  return tasks;
}

std::vector<ClosingTask> addClosingTask(const std::vector<ClosingTask>& tasks, const std::string& id,
                                        const std::string& label) {
  const std::string trimmed = trimText(label);
  if (trimmed.empty()) return renumberClosingTasks(tasks);
  std::vector<ClosingTask> next = tasks;
  // The 0 is a placeholder that renumbering replaces with the last index: a job added to three
  // others gets position 3.
  next.push_back(ClosingTask{id, trimmed, 0});
  return renumberClosingTasks(std::move(next));
}

std::vector<ClosingTask> renameClosingTask(const std::vector<ClosingTask>& tasks, const std::string& id,
                                           const std::string& label) {
  const std::string trimmed = trimText(label);
  std::vector<ClosingTask> next = tasks;
  if (!trimmed.empty()) {
    for (ClosingTask& task : next)
      if (task.id == id) task.label = trimmed;
  }
  return renumberClosingTasks(std::move(next));
}

std::vector<ClosingTask> moveClosingTask(const std::vector<ClosingTask>& tasks, const std::string& id, int delta) {
  std::vector<ClosingTask> next = tasks;
  const auto it = std::find_if(next.begin(), next.end(), [&](const ClosingTask& t) { return t.id == id; });
  if (it == next.end()) return renumberClosingTasks(std::move(next));
  const auto index = std::int64_t(it - next.begin());
  // Signed arithmetic lets a move above the top become negative, where an unsigned index would
  // wrap to a huge one.
  const std::int64_t target = index + delta;
  // A move past either end is dropped, not clamped to the end.
  if (target < 0 || target >= std::int64_t(next.size())) return renumberClosingTasks(std::move(next));
  ClosingTask moved = *it;
  next.erase(it);
  // The target counts places after the removal: moving A by 1 in A, B, C leaves B, C, and
  // inserting at 1 gives B, A, C.
  next.insert(next.begin() + target, std::move(moved));
  return renumberClosingTasks(std::move(next));
}

std::vector<ClosingTask> deleteClosingTask(const std::vector<ClosingTask>& tasks, const std::string& id) {
  std::vector<ClosingTask> next;
  // Every entry with this id goes; an id that isn't in the list leaves the same jobs.
  for (const ClosingTask& task : tasks)
    if (task.id != id) next.push_back(task);
  return renumberClosingTasks(std::move(next));
}

std::string newClosingTaskId() { return nextClockId("job_"); }

}  // namespace quorvel

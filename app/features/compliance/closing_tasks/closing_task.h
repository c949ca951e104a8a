#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quorvel {

namespace cloud {
class DocumentSnapshot;
class Value;
}  // namespace cloud

// One of the restaurant's closing jobs ("Drain the fryer").
struct ClosingTask {
  std::string id;
  std::string label;  // trimmed
  std::int64_t position = 0;

  // FormatException "closing job is <type>, not a map", or MissingFieldException for "id",
  // "label" (blank counts as missing) or "position".
  static ClosingTask parse(const cloud::Value& value);
  bool operator==(const ClosingTask&) const = default;
};

// One reading of settings/closingTasks.
struct ClosingTasksSnapshot {
  bool exists = false;
  std::vector<ClosingTask> tasks;  // by position, then id
  bool fromCache = false;
  bool operator==(const ClosingTasksSnapshot&) const = default;
};

// Unreadable entries are skipped and reported; a "tasks" that is not a list is reported and
// throws StateError "Couldn't load the closing jobs".
ClosingTasksSnapshot parseClosingTasksDoc(const cloud::DocumentSnapshot& snapshot);

// List edits: each gives the list renumbered 0..n-1 (or unchanged).
std::vector<ClosingTask> renumberClosingTasks(std::vector<ClosingTask> tasks);
std::vector<ClosingTask> addClosingTask(const std::vector<ClosingTask>& tasks, const std::string& id,
                                        const std::string& label);
std::vector<ClosingTask> renameClosingTask(const std::vector<ClosingTask>& tasks, const std::string& id,
                                           const std::string& label);
std::vector<ClosingTask> moveClosingTask(const std::vector<ClosingTask>& tasks, const std::string& id, int delta);
std::vector<ClosingTask> deleteClosingTask(const std::vector<ClosingTask>& tasks, const std::string& id);

// "job_" + the clock's microseconds.
std::string newClosingTaskId();

inline constexpr int kClosingTaskLabelLimit = 80;

}  // namespace quorvel

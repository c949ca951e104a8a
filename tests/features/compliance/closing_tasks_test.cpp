/*
 * Follows closing jobs from the stored document to the decision about cashing out. Parsing turns a
 * document snapshot into a sorted job list and reports what it had to skip; the rule then sets
 * that list against the ticked ids and answers clear, loading, unchecked or refused. The edit
 * functions take a list and return a changed one with fresh positions. Only the parsing tests need
 * a recording sink, and it has to be installed before the parse so that the reports land in it.
 */
#include "features/compliance/closing_tasks/closing_jobs_rule.h"
#include "features/compliance/closing_tasks/closing_task.h"

#include "core/data/firestore/snapshots.h"
#include "core/data/firestore/value.h"
#include "shared/widgets/recording_sink.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using cloud::DocumentSnapshot;
using cloud::ResourcePath;
using cloud::Value;
using cloud::ValueArray;
using cloud::ValueMap;

// Without data the snapshot stands for a missing document, which differs from a document with an
// empty map. fromCache ends up in the metadata, where the parser finds out how far a missing
// document can be believed.
DocumentSnapshot doc(std::optional<ValueMap> data, bool fromCache = false) {
  return DocumentSnapshot(ResourcePath::parse("businesses/biz_1/settings/closingTasks"), std::move(data),
                          cloud::SnapshotMetadata{fromCache, false});
}

// The position is a Value, not an integer, so a row can also carry a double such as 2.9.
Value job(const char* id, const char* label, Value position) {
  return ValueMap{{"id", id}, {"label", label}, {"position", position}};
}

TEST(ClosingTasksDoc, ReadsTolerantlyAndSortsByPositionThenId) {
  testing::InstalledRecordingSink reports;
  // Of five entries three survive. Position 2.9 is cut to 2, and job_b and job_0 tie at 1, so the
  // id decides and job_0 comes first although it stands last in the input. job_c has a blank label
  // and the plain string is no map, so both are dropped.
  const ClosingTasksSnapshot read = parseClosingTasksDoc(doc(ValueMap{
      {"tasks", ValueArray{job("job_b", " Mop ", std::int64_t(1)), job("job_a", "Fryer", 2.9), job("job_c", "   ", std::int64_t(0)),
                           Value("not a map"), job("job_0", "Lights", std::int64_t(1))}}}));
  EXPECT_TRUE(read.exists);
  ASSERT_EQ(read.tasks.size(), 3u);
  EXPECT_EQ(read.tasks[0], (ClosingTask{"job_0", "Lights", 1}));
  EXPECT_EQ(read.tasks[1], (ClosingTask{"job_b", "Mop", 1}));
  EXPECT_EQ(read.tasks[2], (ClosingTask{"job_a", "Fryer", 2}));
  // The numbers are zero-based places in the stored array, taken before sorting: job_c stands at 2
  // and the string at 3.
  EXPECT_EQ(reports->contexts, (QStringList{"closing tasks: skipped malformed entry 2", "closing tasks: skipped malformed entry 3"}));
  EXPECT_EQ(reports->texts[1], "closing job is String, not a map");

  struct Case {
    const char* what;
    DocumentSnapshot snapshot;
    ClosingTasksSnapshot expected;
  };
  // A missing document and an empty list both give no jobs, and exists tells them apart. The rule
  // below needs that difference.
  const Case cases[] = {
      {"missing on the server", doc(std::nullopt), {false, {}, false}},
      {"missing in the cache", doc(std::nullopt, true), {false, {}, true}},
      {"an empty list", doc(ValueMap{{"tasks", ValueArray{}}}), {true, {}, false}},
  };
  for (const Case& c : cases) EXPECT_EQ(parseClosingTasksDoc(c.snapshot), c.expected) << c.what;
}

TEST(ClosingTasksDoc, ATasksValueThatIsNoListFailsTheReading) {
  testing::InstalledRecordingSink reports;
  // One bad entry is skipped, but a value of the wrong type for the whole list fails the reading.
  // The exception carries the text for the user, and the technical detail goes to the report.
  try {
    parseClosingTasksDoc(doc(ValueMap{{"tasks", "Mop"}}));
    ADD_FAILURE();
  } catch (const StateError& error) {
    EXPECT_STREQ(error.what(), "Couldn't load the closing jobs");
  }
  EXPECT_EQ(reports->texts, QStringList{"closingTasks.tasks is String, expected a List"});
  EXPECT_EQ(reports->contexts, QStringList{"closing tasks"});
}

TEST(ClosingJobsRule, EveryBranch) {
  const std::vector<ClosingTask> abc = {{"a", "A", 0}, {"b", "B", 1}, {"c", "C", 2}};
  const auto tasks = [](bool exists, std::vector<ClosingTask> list, bool fromCache = false) {
    return AsyncValue<ClosingTasksSnapshot>::data({exists, std::move(list), fromCache});
  };
  const auto ticks = [](ClosingTicks set) { return AsyncValue<ClosingTicks>::data(std::move(set)); };
  const auto failedTasks = AsyncValue<ClosingTasksSnapshot>::error(std::make_exception_ptr(std::runtime_error("x")));
  const auto failedTicks = AsyncValue<ClosingTicks>::error(std::make_exception_ptr(std::runtime_error("x")));
  struct Case {
    const char* what;
    AsyncValue<ClosingTasksSnapshot> tasks;
    AsyncValue<ClosingTicks> ticks;
    ClosingJobsCheck expected;
  };
  // A missing document clears the rule only when the server said so; from the cache the jobs count
  // as unchecked. Ticks for deleted jobs don't count: with a, b and c listed and b and "gone"
  // ticked, a and c remain, so the text says 2, not 3 - 2 = 1.
  const Case cases[] = {
      {"ticks failed comes first", failedTasks, failedTicks, ClosingJobsRefused{kClosingTicksUnreadable, {}}},
      {"tasks failed", failedTasks, ticks({}), ClosingJobsUnchecked{}},
      {"tasks loading", AsyncValue<ClosingTasksSnapshot>::loading(), ticks({}), ClosingJobsLoading{}},
      {"ticks loading", tasks(true, abc), AsyncValue<ClosingTicks>::loading(), ClosingJobsLoading{}},
      {"missing, from the cache", tasks(false, {}, true), ticks({}), ClosingJobsUnchecked{}},
      {"missing, from the server", tasks(false, {}), ticks({}), ClosingJobsClear{}},
      {"an empty list", tasks(true, {}), ticks({}), ClosingJobsClear{}},
      {"all ticked, and a deleted job's tick", tasks(true, abc), ticks({"a", "b", "c", "gone"}), ClosingJobsClear{}},
      {"only b ticked", tasks(true, abc), ticks({"b", "gone"}),
       ClosingJobsRefused{"2 closing jobs not ticked. Tick them to cash out.", {abc[0], abc[2]}}},
      {"one left", tasks(true, abc), ticks({"a", "b"}),
       ClosingJobsRefused{"1 closing job not ticked. Tick it to cash out.", {abc[2]}}},
  };
  for (const Case& c : cases) EXPECT_EQ(closingJobsCheck(c.tasks, c.ticks), c.expected) << c.what;
  // Unchecked gives no refusal text, so it doesn't block the cash-out.
  EXPECT_EQ(closingJobsRefusal(ClosingJobsUnchecked{}), std::nullopt);
  EXPECT_EQ(closingJobsRefusal(ClosingJobsRefused{"m", {}}), std::optional<std::string>("m"));
}

TEST(ClosingTaskEdits, RenumberEveryTime) {
  // The positions 7, 3 and 9 are out of step with the list order on purpose: the edits go by place
  // in the list and renumber from 0. Moving c up by one gives a, c, b with 0, 1, 2.
  const std::vector<ClosingTask> list = {{"a", "A", 7}, {"b", "B", 3}, {"c", "C", 9}};
  const auto ids = [](const std::vector<ClosingTask>& tasks) {
    std::string text;
    for (const auto& t : tasks) text += t.id + std::to_string(t.position);
    return text;
  };
  EXPECT_EQ(ids(moveClosingTask(list, "c", -1)), "a0c1b2");
  EXPECT_EQ(ids(moveClosingTask(list, "a", -1)), "a0b1c2") << "the first up changes nothing";
  EXPECT_EQ(ids(moveClosingTask(list, "c", +1)), "a0b1c2") << "the last down changes nothing";
  EXPECT_EQ(ids(moveClosingTask(list, "x", +1)), "a0b1c2");
  EXPECT_EQ(ids(addClosingTask(list, "d", "  Lights ")), "a0b1c2d3");
  // A blank label adds nothing, and a blank rename further down keeps the old label.
  EXPECT_EQ(addClosingTask(list, "d", "  ").size(), 3u);
  EXPECT_EQ(addClosingTask(list, "d", " Lights ").back().label, "Lights");
  EXPECT_EQ(renameClosingTask(list, "b", " Mop ")[1], (ClosingTask{"b", "Mop", 1}));
  EXPECT_EQ(renameClosingTask(list, "b", " ")[1].label, "B");
  EXPECT_EQ(ids(deleteClosingTask(list, "a")), "b0c1");
  EXPECT_TRUE(deleteClosingTask({{"a", "A", 0}}, "a").empty());
  const std::string id = newClosingTaskId();
  // rfind with start 0 can match only at the front, so this tests the prefix.
  EXPECT_EQ(id.rfind("job_", 0), 0u);
  EXPECT_NE(newClosingTaskId(), id);
}

}  // namespace
}  // namespace quorvel

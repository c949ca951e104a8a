// A short load run in CI: one restaurant's devices listening while writes go on, through a real
// quorvel-cloud on the private PostgreSQL. Every commit is answered, every acknowledged write is
// in the database once, every device hears every write and ends showing the tables as stored.

#include "cloud_load.h"

#include "support/private_postgres.h"

#include <QStandardPaths>

#include <gtest/gtest.h>

#include <sstream>

namespace quorvel::load {
namespace {

// The till redials after 0.5, 1, 2, 4 and 8 s: back before the fifth dial.
constexpr double kSanitizedOutageLimitMs = 15'000;

LoadPlan shortPlan() {
  LoadPlan plan;
  plan.restaurants = 2;
  plan.devicesPerRestaurant = 10;
  plan.writesPerSecond = 20;
  plan.seconds = 3;
  plan.threads = 2;
  plan.cloudProgram = QStringLiteral(QUORVEL_CLOUD_PROGRAM);
  return plan;
}

void expectWhole(const LoadPlan& plan, const LoadReport& report) {
  std::ostringstream printed;
  printReport(plan, report, printed);
  SCOPED_TRACE(printed.str());
  EXPECT_EQ(report.unanswered, 0);
  EXPECT_EQ(report.refused, 0);
  EXPECT_EQ(report.acknowledged, report.writes);
  EXPECT_EQ(report.lostAcknowledged, 0);
  EXPECT_EQ(report.appliedTwice, 0);
  EXPECT_EQ(report.heardByAll, report.acknowledged);
  EXPECT_EQ(report.devicesListening, report.devices);
  EXPECT_EQ(report.devicesUpToDate, report.devices);
  EXPECT_GT(report.commitMs.count, 0u);
}

TEST(CloudLoad, EveryWriteIsAnsweredStoredOnceAndHeardByEveryDevice) {
  if (!testing::PrivatePostgres::shared()) GTEST_SKIP() << testing::PrivatePostgres::why();
  const LoadPlan plan = shortPlan();
  std::ostringstream progress;
  expectWhole(plan, runLoad(plan, progress));
}

TEST(CloudLoad, DevicesBehindHAProxyListenAgainThroughTheOtherInstanceWhenOneIsKilled) {
  if (!testing::PrivatePostgres::shared()) GTEST_SKIP() << testing::PrivatePostgres::why();
  if (QStandardPaths::findExecutable(QStringLiteral("haproxy")).isEmpty()) GTEST_SKIP() << "haproxy is missing";
  LoadPlan plan = shortPlan();
  plan.instances = 2;
  plan.balancer = true;
  plan.seconds = 5;
  plan.killAfterSeconds = 1.5;
  std::ostringstream progress;
  const auto report = runLoad(plan, progress);
  expectWhole(plan, report);
  std::ostringstream printed;
  printReport(plan, report, printed);
  SCOPED_TRACE(printed.str());
  // The killed instance's devices came back through the other. On a quiet machine in a release
  // build they are back within a second; here, under the sanitizers beside other tests, only a
  // device left waiting out the till's longer redial pauses (dials refused again and again) fails.
  EXPECT_GT(report.outageMs.count, 0u);
  EXPECT_LT(report.outageMs.max, kSanitizedOutageLimitMs);
}

}  // namespace
}  // namespace quorvel::load

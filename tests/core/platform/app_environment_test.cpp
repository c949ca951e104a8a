/*
 * Checks how the program settles which environment it runs in and which addresses follow from a
 * project id. RunningEnvironment is entered once and then read, decideStart answers with either a
 * permitted environment or a refusal, and two functions build the hosting and functions URLs.
 */
#include "core/platform/app_environment.h"
#include "core/config/firebase_project.h"
#include "core/config/start_refusal.h"

#include "core/errors/exceptions.h"

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

// Turns a StateError into its text so that a test can compare it in one line. Other exception
// types pass through and fail the test; "(no error)" marks an action that did not throw.
std::string stateErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const StateError& error) {
    return error.what();
  }
  return "(no error)";
}

}  // namespace

TEST(AppEnvironment, IsEnteredOnceAndReadAfterwards) {
  RunningEnvironment running;
  EXPECT_EQ(stateErrorOf([&] { running.current(); }), "No environment: Quorvel was not started through runQuorvel.");
  running.enter(AppEnvironment::prod);
  running.enter(AppEnvironment::prod);  // the same one again is harmless
  EXPECT_EQ(running.current(), AppEnvironment::prod);
  EXPECT_EQ(stateErrorOf([&] { running.enter(AppEnvironment::dev); }), "Already running in prod.");
  EXPECT_EQ(running.current(), AppEnvironment::prod);
}

TEST(StartDecision, TheDesktopMayStartProductionAndAndroidIsRefused) {
  for (RunPlatform platform : {RunPlatform::windows, RunPlatform::linux, RunPlatform::web}) {
    const auto decision = decideStart(platform);
    ASSERT_TRUE(std::holds_alternative<StartAllowed>(decision));
    EXPECT_EQ(std::get<StartAllowed>(decision).environment, AppEnvironment::prod);
  }
  const auto refused = decideStart(RunPlatform::android);
  ASSERT_TRUE(std::holds_alternative<StartRefusal>(refused));
  const std::string message = std::get<StartRefusal>(refused).message();
  // rfind with position 0 can match only at the very start, so a result of 0 means the message
  // begins with this text.
  EXPECT_EQ(message.rfind("This Android app was built as no flavour but started with main_prod.", 0), 0u);
  EXPECT_NE(message.find("main_dev"), std::string::npos);
}

TEST(FirebaseProject, EndpointsPutTheProjectIdUnderTheirDomains) {
  EXPECT_EQ(hostingUrlFor("till-7").rfind("https://till-7.", 0), 0u);
  EXPECT_EQ(hostingUrlFor("till-7").back(), '/');
  EXPECT_EQ(functionsBaseUrlFor("till-7").rfind("https://us-central1-till-7.", 0), 0u);
  EXPECT_EQ(functionsBaseUrlFor("till-7").back(), '/');
}

/*
 * Runs the router through moves that ask before leaving, forced moves that do not, pushes, pops
 * and refreshes, and tests the draft registry and leave questions on their own. In the fixture, go
 * reaches the leave hook, which looks up a question for the current page and asks it if a
 * registered draft is dirty. The test plays the user by completing answer, and the pending move
 * then goes on or stays. Facts are read through a callback, so a test changes the facts member and
 * moves or refreshes to see the effect.
 */
#include "core/providers/completer.h"
#include "core/routes/app_routes.h"
#include "core/routes/unsaved_drafts.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace quorvel {
namespace {

// Runs the event loop a few rounds so that a move already started gets as far as asking its
// question before the test looks at it.
void settle() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// A router signed in as u1 past the welcome page, with the menu and receipt guards of the app.
class RouterFixture : public ::testing::Test {
 protected:
  RouterFixture() {
    router.setFactsSource([this] { return facts; });
    router.setLetGoOfDrafts([this] { drafts->letGo(); });
    // The answer pointer is read when the question is asked, so a test can install a new completer
    // between two moves.
    router.setLeaveHook([this](QString path) -> QCoro::Task<bool> {
      auto question = leaveQuestionFor(path);
      // Pages without a question allow the move at once. This lambda captures nothing, so its
      // coroutine needs nothing from the temporary closure after the call.
      if (!question) return []() -> QCoro::Task<bool> { co_return true; }();
      return leaveUnlessUnsaved(drafts, *question, [this](LeaveQuestion asked) -> QCoro::Task<bool> {
        questions.push_back(asked);
        return answer->future();
      });
    });
    // Visiting the welcome page first clears the pending welcome. Without it, the move to the
    // dashboard would be redirected back to /welcome.
    router.goForced("/welcome");
    router.goForced("/dashboard");
  }

  // The flag's address doubles as the owner identity of the check, and the flag is read anew at
  // each check, so it must stay alive while the check can run.
  void dirty(UnsavedDraft kind, bool* flag) {
    drafts->registerDraft(kind, DraftCheck{flag, [flag] { return *flag; }});
  }

  RedirectFacts facts{.uid = "u1", .salesRecordsOpen = true};
  std::shared_ptr<UnsavedDrafts> drafts = std::make_shared<UnsavedDrafts>();
  std::unique_ptr<Completer<bool>> answer = std::make_unique<Completer<bool>>();
  std::vector<LeaveQuestion> questions;
  // Declared last so that it is destroyed first, while the members its callbacks reach through
  // this still exist.
  AppRouter router;
};

TEST_F(RouterFixture, StartsAtRootAndTheFirstRedirectReplacesIt) {
  AppRouter fresh;
  EXPECT_EQ(fresh.path(), QStringLiteral("/"));
  // With no facts source set, the router behaves as signed out and the start path goes to /login.
  fresh.refresh();
  EXPECT_EQ(fresh.path(), QStringLiteral("/login"));
  fresh.setFactsSource([] { return RedirectFacts{.uid = "u9"}; });
  fresh.goForced("/");
  EXPECT_EQ(fresh.path(), QStringLiteral("/welcome"));
}

TEST_F(RouterFixture, LeavingCleanMenuAsksNothing) {
  router.goForced("/menu-management");
  EXPECT_TRUE(quorvel::testing::runTask(router.go("/settings")));
  EXPECT_TRUE(questions.empty());
  EXPECT_EQ(router.path(), QStringLiteral("/settings"));
}

TEST_F(RouterFixture, DirtyMenuAsksAndCancelStays) {
  bool categoryDirty = true, choiceDirty = false;
  dirty(UnsavedDraft::menuCategory, &categoryDirty);
  dirty(UnsavedDraft::menuChoice, &choiceDirty);
  router.goForced("/menu-management");
  auto leaving = router.go("/settings");
  settle();
  // Two drafts are dirty, yet the user is asked once.
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0].title, QStringLiteral("Discard your changes?"));
  EXPECT_EQ(questions[0].confirmLabel, QStringLiteral("Discard Changes"));
  answer->complete(false);
  EXPECT_FALSE(quorvel::testing::runTask(std::move(leaving)));
  EXPECT_EQ(router.path(), QStringLiteral("/menu-management"));

  // The first completer has been used up by the "no" answer, so the second attempt needs a new one
  // before its question is asked.
  answer = std::make_unique<Completer<bool>>();
  auto again = router.go("/settings");
  settle();
  answer->complete(true);
  EXPECT_TRUE(quorvel::testing::runTask(std::move(again)));
  EXPECT_EQ(router.path(), QStringLiteral("/settings"));
}

TEST_F(RouterFixture, ForcedLeavesAndSignOutAskNothing) {
  bool layoutDirty = true;
  dirty(UnsavedDraft::receiptLayout, &layoutDirty);
  router.goForced("/receipt-layout");
  router.goForced("/cash-out");
  EXPECT_EQ(router.path(), QStringLiteral("/cash-out"));

  bool categoryDirty = true;
  dirty(UnsavedDraft::menuCategory, &categoryDirty);
  router.goForced("/menu-management");
  // Dropping the uid and refreshing redirects to /login, which also lets go of the drafts. Both
  // flags are still true, so the final check can be false only because the registrations no longer
  // count.
  facts.uid.reset();
  router.refresh();
  EXPECT_EQ(router.path(), QStringLiteral("/login"));
  EXPECT_TRUE(questions.empty());
  // Signing out let go of every draft.
  EXPECT_FALSE(drafts->any({UnsavedDraft::menuCategory, UnsavedDraft::menuChoice, UnsavedDraft::receiptLayout}));
}

TEST_F(RouterFixture, AMoveWhileTheQuestionIsOpenVoidsIt) {
  bool categoryDirty = true;
  dirty(UnsavedDraft::menuCategory, &categoryDirty);
  router.goForced("/menu-management");
  auto leaving = router.go("/settings");
  settle();
  // This forced move happens while go still waits for its answer. The later "yes" must not carry
  // the user from /cash-out to /settings, so the waiting move reports false.
  router.goForced("/cash-out");
  answer->complete(true);
  EXPECT_FALSE(quorvel::testing::runTask(std::move(leaving)));
  EXPECT_EQ(router.path(), QStringLiteral("/cash-out"));
}

TEST_F(RouterFixture, RecordsArePushedOverTheShellAndPoppedBack) {
  router.goForced("/history");
  EXPECT_TRUE(quorvel::testing::runTask(router.push("/records")));
  EXPECT_EQ(router.path(), QStringLiteral("/records"));
  // The records page lies on top of the shell, so the shell location keeps naming the page
  // underneath while path names the top one.
  ASSERT_NE(router.shellLocation(), nullptr);
  EXPECT_EQ(router.shellLocation()->path, QStringLiteral("/history"));
  EXPECT_TRUE(router.canPop());
  EXPECT_TRUE(quorvel::testing::runTask(router.pop()));
  EXPECT_EQ(router.path(), QStringLiteral("/history"));

  // The till closed: the sales records page sends to the dashboard.
  facts.salesRecordsOpen = false;
  // The push reports true although the redirect chose another page: the result says that the move
  // went ahead, not that the requested path was reached.
  EXPECT_TRUE(quorvel::testing::runTask(router.push("/records")));
  EXPECT_EQ(router.path(), QStringLiteral("/dashboard"));
  // A refresh while it shows moves off it as soon as it closes.
  facts.salesRecordsOpen = true;
  (void)quorvel::testing::runTask(router.push("/records"));
  facts.salesRecordsOpen = false;
  router.refresh();
  EXPECT_EQ(router.path(), QStringLiteral("/dashboard"));
}

TEST_F(RouterFixture, QueryParametersSurviveTheMove) {
  EXPECT_TRUE(quorvel::testing::runTask(router.go("/tables?tableId=t1&action=pay")));
  EXPECT_EQ(router.currentMatch().tableId, QStringLiteral("t1"));
  EXPECT_TRUE(router.currentMatch().autoStartPayment);
  EXPECT_EQ(router.path(), QStringLiteral("/tables"));
}

TEST(UnsavedDraftsRegistry, UnregisterOnlyItsOwnCheck) {
  UnsavedDrafts drafts;
  int older = 0, newer = 0;
  drafts.registerDraft(UnsavedDraft::menuChoice, {&older, [] { return true; }});
  drafts.registerDraft(UnsavedDraft::menuChoice, {&newer, [] { return true; }});
  // The check function is empty here, so removal has to go by owner. The older owner leaving late
  // must not remove the newer owner's check, as can happen when one editor replaces another.
  drafts.unregisterDraft(UnsavedDraft::menuChoice, {&older, {}});
  EXPECT_TRUE(drafts.any({UnsavedDraft::menuChoice}));
  EXPECT_FALSE(drafts.any({UnsavedDraft::menuCategory}));
  drafts.unregisterDraft(UnsavedDraft::menuChoice, {&newer, {}});
  EXPECT_FALSE(drafts.any({UnsavedDraft::menuChoice}));
}

TEST(UnsavedDraftsRegistry, ACheckThatUnregistersItselfIsSafe) {
  UnsavedDrafts drafts;
  int owner = 0;
  // The check removes its own registration while it is running, so any must not depend on the
  // stored entry after calling it. The first call still reports true, the second finds nothing.
  drafts.registerDraft(UnsavedDraft::receiptLayout, {&owner, [&drafts, &owner] {
                                                       drafts.unregisterDraft(UnsavedDraft::receiptLayout, {&owner, {}});
                                                       return true;
                                                     }});
  EXPECT_TRUE(drafts.any({UnsavedDraft::receiptLayout}));
  EXPECT_FALSE(drafts.any({UnsavedDraft::receiptLayout}));
}

TEST(LeaveQuestions, ReceiptLayoutAndNone) {
  const auto layout = leaveQuestionFor("/receipt-layout");
  ASSERT_TRUE(layout);
  EXPECT_EQ(layout->title, QStringLiteral("Discard unsaved changes?"));
  EXPECT_EQ(layout->message, QStringLiteral("The receipt layout has unsaved changes. Leave without saving?"));
  EXPECT_EQ(layout->confirmLabel, QStringLiteral("Discard"));
  EXPECT_FALSE(leaveQuestionFor("/settings"));
}

}  // namespace
}  // namespace quorvel

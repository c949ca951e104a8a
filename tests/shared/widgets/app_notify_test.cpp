/*
 * Drives toasts and the notifier that runs a step and tells the user how it went. Time comes from
 * a virtual clock, so a toast's slide in, stay and exit are stepped through to the millisecond
 * without real waiting. The first tests put toasts straight on an overlay and check timing,
 * replacement, windows and the action button. The later ones run succeeding or throwing steps
 * through the notifier, then compare the text on the overlay with what reached the recording sink.
 */
#include "shared/widgets/app_notify.h"

#include "core/errors/error_types.h"
#include "core/errors/exceptions.h"
#include "core/platform/clock.h"
#include "recording_sink.h"

#include <QCoreApplication>
#include <QQuickWindow>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

using namespace std::chrono_literals;

namespace quorvel {
namespace {

// Members are destroyed in reverse order, so the virtual clock outlives the overlay whose timers
// run on it. The sink must stay above the two references, which point into it.
class Toasts : public ::testing::Test {
 protected:

  // Blocks until the step's task is done and returns its result: true when the work finished,
  // false when it threw. Leaving out the success text means a silent success, and `reported` says
  // the error has already been logged elsewhere.
  bool run(AppNotifier notifier, AppNotifier::Work work, const QString& failure,
           std::optional<QString> success = std::nullopt, bool reported = false) {
    return QCoro::waitFor(notifier.run(std::move(work), failure, std::move(success), reported));
  }

  ScopedVirtualClock clock;
  ToastOverlay overlay;
  testing::InstalledRecordingSink sink;
  QStringList& reports = sink->contexts;
  QStringList& reportedTexts = sink->texts;
};

// The error is captured by the closure, not copied into the coroutine, so the returned work must
// stay alive while its task runs.
AppNotifier::Work failWith(std::exception_ptr error) {
  return [error]() -> QCoro::Task<void> {
    std::rethrow_exception(error);
    // Never reached, but its presence makes the lambda a coroutine. The throw is therefore stored
    // in the task and comes out when it is awaited, as with a real step that fails.
    co_return;
  };
}

AppNotifier::Work succeed() {
  return []() -> QCoro::Task<void> { co_return; };
}

TEST_F(Toasts, AToastStaysFourSecondsThenSlidesAway) {
  showAppInfo(nullptr, "nowhere");  // no overlay: nothing, no error
  ToastOverlay::showOn(&overlay, "Saved.", NotifyKind::Success);
  EXPECT_EQ(overlay.text(), "Saved.");
  EXPECT_EQ(overlay.fill(), QColor(0xFF15803D));
  // One millisecond short of the four seconds, so the toast must still be standing; the next
  // millisecond completes them and starts the exit.
  clock->advance(3999ms);
  EXPECT_FALSE(overlay.leaving());
  clock->advance(1ms);
  EXPECT_TRUE(overlay.leaving());
  // Leaving and gone are separate states: the toast still exists while its exit plays.
  EXPECT_TRUE(overlay.hasToast());
  clock->advance(220ms);  // the exit animation
  EXPECT_FALSE(overlay.hasToast());
  // A finished toast must leave no timer behind that could fire into a later one.
  EXPECT_EQ(clock->pendingTimers(), 0);
}

TEST_F(Toasts, ANewToastReplacesTheShownOneAtOnce) {
  ToastOverlay::showOn(&overlay, "First", NotifyKind::Error);
  clock->advance(3000ms);
  ToastOverlay::showOn(&overlay, "Second", NotifyKind::Info);
  EXPECT_EQ(overlay.text(), "Second");
  EXPECT_FALSE(overlay.leaving());
  // The first one's timer is gone: nothing of it hides the second at 4 s.
  clock->advance(3999ms);
  EXPECT_EQ(overlay.text(), "Second");
  EXPECT_FALSE(overlay.leaving());
  // The second toast has now had 3999 + 1 = 4000 ms of its own, plus 220 ms for the exit. Counted
  // from the first toast this is 7220 ms, so the time was not carried over.
  clock->advance(1ms + 220ms);
  EXPECT_FALSE(overlay.hasToast());
}

// One toast at a time in a window, whichever of its overlays shows it; another window keeps its own,
// and a late dismissal in one never clears the other's.
TEST_F(Toasts, OneToastAcrossAWindowsOverlaysAndOneInEachWindow) {
  QQuickWindow window;
  QQuickWindow otherWindow;
  ToastOverlay root;
  ToastOverlay nested;
  ToastOverlay otherRoot;
  root.setParentItem(window.contentItem());  // joined as QML joins them, once made
  nested.setParentItem(window.contentItem());
  otherRoot.setParentItem(otherWindow.contentItem());

  ToastOverlay::showOn(&root, "Here", NotifyKind::Info);
  ToastOverlay::showOn(&otherRoot, "Elsewhere", NotifyKind::Info);
  EXPECT_EQ(root.text(), "Here");
  EXPECT_EQ(otherRoot.text(), "Elsewhere");

  clock->advance(2000ms);
  ToastOverlay::showOn(&nested, "There", NotifyKind::Info);
  EXPECT_FALSE(root.hasToast());
  EXPECT_EQ(nested.text(), "There");
  EXPECT_EQ(otherRoot.text(), "Elsewhere");

  // The other window's toast is now 4220 ms old and gone, while the nested one is only 2220 ms old
  // and still has to stand.
  clock->advance(2000ms + 220ms);  // the other window's toast leaves on its own time
  EXPECT_FALSE(otherRoot.hasToast());
  EXPECT_EQ(nested.text(), "There");
  ToastOverlay::showOn(&otherRoot, "Again", NotifyKind::Info);
  EXPECT_EQ(nested.text(), "There");
}

TEST_F(Toasts, AWindowKeepsItsToastsWhileOneViewReplacesAnother) {
  // Signing in builds the app's view anew: the new view's layer joins the window before the old
  // one leaves it, and neither order may leave the window without a layer for its toasts.
  QQuickWindow window;
  // An ordinary item in the window; looking up from it must find the window's layer even though
  // the layer is its sibling and not its ancestor.
  QQuickItem page;
  page.setParentItem(window.contentItem());
  auto oldLayer = std::make_unique<ToastOverlay>();
  oldLayer->setParentItem(window.contentItem());
  EXPECT_EQ(ToastOverlay::of(&page), oldLayer.get());
  ToastOverlay newLayer;
  newLayer.setParentItem(window.contentItem());
  EXPECT_EQ(ToastOverlay::of(&page), oldLayer.get()) << "a later layer never takes the window's place";
  // Destroying the first layer hands the window to the one that joined later, without that layer
  // having to join again.
  oldLayer.reset();
  EXPECT_EQ(ToastOverlay::of(&page), &newLayer);
  showAppInfo(&page, "Signed in.");
  EXPECT_EQ(newLayer.text(), "Signed in.");
  newLayer.setParentItem(nullptr);
  EXPECT_EQ(ToastOverlay::of(&page), nullptr) << "a layer taken out of the window leaves it";
}

TEST_F(Toasts, UndoToastLastsEightSecondsAndItsActionRunsOnce) {
  int undone = 0;
  ToastOverlay::showOn(&overlay, "Line removed.", NotifyKind::Undo, kUndoToastDuration, "Undo", [&] { ++undone; });
  EXPECT_EQ(overlay.actionLabel(), "Undo");
  // One millisecond before the eight seconds end, well past the four seconds of a plain toast.
  clock->advance(7999ms);
  EXPECT_FALSE(overlay.leaving());
  overlay.pressAction();
  // The first press already sent the toast away, so a second press during the exit must not run
  // the action again.
  overlay.pressAction();
  EXPECT_EQ(undone, 1);
  EXPECT_TRUE(overlay.leaving());
  clock->advance(220ms);
  EXPECT_FALSE(overlay.hasToast());

  // Without a callback there is no button.
  ToastOverlay::showOn(&overlay, "No action", NotifyKind::Undo, kUndoToastDuration, "Undo", {});
  EXPECT_EQ(overlay.actionLabel(), "");
}

TEST_F(Toasts, AnActionThatPutsUpANewToastLeavesItUpForItsFullTime) {
  // The toast whose button was pressed is still running its action when the new one replaces
  // it: it must stay alive until the press has returned, and never touch its successor.
  std::optional<QCoro::Task<bool>> step;
  const struct {
    const char* name;
    std::function<void()> action;
    QString shown;
  } cases[] = {
      {"shows another toast", [&] { ToastOverlay::showOn(&overlay, "Line restored.", NotifyKind::Success); },
       "Line restored."},
      {"runs a step that finishes at once with a success text",
       [&] { step = AppNotifier(&overlay).run(succeed(), "Couldn't undo. Try again.", "Order restored."); },
       "Order restored."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ToastOverlay::showOn(&overlay, "Line removed.", NotifyKind::Undo, kUndoToastDuration, "Undo", c.action);
    // Presses one second in, so a new toast that inherited the old one's remaining time would not
    // leave at the moment checked below.
    clock->advance(1000ms);
    overlay.pressAction();
    EXPECT_EQ(overlay.text(), c.shown);
    EXPECT_FALSE(overlay.leaving());
    QCoreApplication::processEvents();  // the replaced toast goes now
    overlay.pressAction();              // the new toast has no button: nothing happens
    clock->advance(3999ms);
    EXPECT_EQ(overlay.text(), c.shown);
    EXPECT_FALSE(overlay.leaving());
    clock->advance(1ms + 220ms);
    EXPECT_FALSE(overlay.hasToast());
    EXPECT_EQ(clock->pendingTimers(), 0);
  }
  // Ready without any waiting shows that the step completed within the press itself, which is the
  // case this entry is meant to cover.
  ASSERT_TRUE(step && step->isReady());
  EXPECT_TRUE(QCoro::waitFor(std::move(*step)));
}

// The exit takes as long as the toast had been sliding in, not the full 220 ms. Tapped after 100
// ms, it is still there 99 ms later and gone at 100 ms.
TEST_F(Toasts, ATapWhileSlidingInReversesFromWhereItIs) {
  ToastOverlay::showOn(&overlay, "Tap me", NotifyKind::Info);
  clock->advance(100ms);
  overlay.tap();
  EXPECT_TRUE(overlay.leaving());
  clock->advance(99ms);
  EXPECT_TRUE(overlay.hasToast());
  clock->advance(1ms);
  EXPECT_FALSE(overlay.hasToast());
}

TEST_F(Toasts, ALateDismissalNeverRemovesItsSuccessor) {
  ToastOverlay::showOn(&overlay, "Old", NotifyKind::Info);
  clock->advance(4000ms);  // the old one is leaving
  ASSERT_TRUE(overlay.leaving());
  ToastOverlay::showOn(&overlay, "New", NotifyKind::Success);
  // The old exit began at 4000 ms and would have ended at 4220 ms. Reaching that moment must leave
  // the new toast standing.
  clock->advance(220ms);  // when the old exit would have ended
  EXPECT_EQ(overlay.text(), "New");
  EXPECT_FALSE(overlay.leaving());
}

TEST_F(Toasts, RunStepShowsSuccessOnlyWhenAsked) {
  const AppNotifier notifier(&overlay);
  EXPECT_TRUE(run(notifier, succeed(), "Couldn't save. Try again."));
  EXPECT_FALSE(overlay.hasToast());
  // The same step with a success text now puts up a toast; neither run may produce a report.
  EXPECT_TRUE(run(notifier, succeed(), "Couldn't save. Try again.", QStringLiteral("Saved.")));
  EXPECT_EQ(overlay.text(), "Saved.");
  EXPECT_EQ(overlay.kind(), NotifyKind::Success);
  EXPECT_TRUE(reports.isEmpty());
}

TEST_F(Toasts, RunStepReportsAndShowsFailuresInFriendlyWords) {
  struct Case {
    const char* name;
    std::exception_ptr error;
    bool reported;
    QString toast;
    bool expectReport;
  };
  const QString fallback = "Couldn't save the printer. Try again.";
  // A friendly message is shown as it is and not reported, even when wrapped in a provider's
  // exception. Another error shows the fallback text and is reported, unless the caller says that
  // was already done.
  const Case cases[] = {
      {"unknown error", std::make_exception_ptr(StateError("bad state")), false, fallback, true},
      {"friendly message", std::make_exception_ptr(FriendlyMessageException("Still loading. Try again.")), false,
       "Still loading. Try again.", false},
      {"friendly inside a provider", 
       std::make_exception_ptr(ProviderException(
           std::make_exception_ptr(FriendlyMessageException("Cash in to start taking orders.")), "provider failed")),
       false, "Cash in to start taking orders.", false},
      {"already reported", std::make_exception_ptr(StateError("bad state")), true, fallback, false},
  };
  for (const Case& c : cases) {
    // The list is shared by all cases, so without clearing it one case's report would count
    // against the next.
    reports.clear();
    // A success text is passed although the step fails, so showing it by mistake would replace the
    // expected error toast.
    EXPECT_FALSE(run(AppNotifier(&overlay), failWith(c.error), fallback, QStringLiteral("Saved."), c.reported))
        << c.name;
    EXPECT_EQ(overlay.text(), c.toast) << c.name;
    EXPECT_EQ(overlay.kind(), NotifyKind::Error) << c.name;
    EXPECT_EQ(reports, c.expectReport ? QStringList{"action failed: " + fallback} : QStringList{}) << c.name;
  }
}

TEST_F(Toasts, RunStepWithoutOverlayStillReports) {
  EXPECT_FALSE(run(AppNotifier(nullptr), failWith(std::make_exception_ptr(std::runtime_error("disk"))),
                   "Couldn't export sales. Try again."));
  EXPECT_EQ(reports, QStringList{"action failed: Couldn't export sales. Try again."});
  // The report carries the exception's own words, which the user does not see; the context above
  // carries the friendly failure text.
  EXPECT_EQ(reportedTexts, QStringList{"disk"});
}

TEST_F(Toasts, AFriendlyErrorThatAsksForAReportIsReported) {
  // Overrides the default for friendly errors, which is not to report. The user still reads the
  // exception's own message and not the fallback, but one report is made as well.
  struct Unconfirmed : FriendlyMessageException {
    Unconfirmed() : FriendlyMessageException("Couldn't confirm the save. Check it and try again.") {}
    bool reportWhenShown() const override { return true; }
  };
  EXPECT_FALSE(run(AppNotifier(&overlay), failWith(std::make_exception_ptr(Unconfirmed())), "Couldn't save."));
  EXPECT_EQ(overlay.text(), "Couldn't confirm the save. Check it and try again.");
  EXPECT_EQ(reports.size(), 1);
}

}  // namespace
}  // namespace quorvel

// Dialogs and risk questions awaited from C++, driven through their own buttons.
#include "core/errors/exceptions.h"
#include "recording_sink.h"
#include "support/dialog_answers.h"
#include "support/list_edits.h"
#include "shared/widgets/app_action_bar.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_field.h"
#include "shared/widgets/app_notify.h"
#include "shared/widgets/confirmation_dialog.h"
#include "shared/widgets/text_prompt_dialog.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <qcoro/qcorotimer.h>

#include <memory>

namespace quorvel {
namespace {

// Each test gets its own engine, window and report sink. A test starts a flow, answers its dialog
// with press or type, and only then calls finish; finishing before the answer would wait on a
// dialog that nobody closes.
class RiskFlows : public ::testing::Test {
 protected:
  RiskFlows() {
    // Has to come before makeWindow, whose QML imports Quorvel.Kit through this path.
    engine.addImportPath(QStringLiteral("qrc:/"));
    window = makeWindow();
    screen = window->findChild<QQuickItem*>(QStringLiteral("screen"));
    toasts = window->findChild<ToastOverlay*>(QStringLiteral("toasts"));
  }

  // Every call builds a separate window on the shared engine and hands it to the caller, so a test
  // can open a second one beside the fixture's.
  std::unique_ptr<QQuickWindow> makeWindow() {
    QQmlComponent component(&engine);
    component.setData(
        "import QtQuick\nimport QtQuick.Controls.Basic\nimport Quorvel.Kit\n"
        "ApplicationWindow { width: 640; height: 480; visible: true\n"
        "  AppToastLayer { objectName: 'toasts' }\n"
        "  Item { objectName: 'screen'; anchors.fill: parent } }\n",
        QUrl(QStringLiteral("file:///risk_flows.qml")));
    return std::unique_ptr<QQuickWindow>(qobject_cast<QQuickWindow*>(component.create()));
  }

  // Looked up afresh on each call, because a flow may replace one dialog with the next; nullptr
  // when none is open.
  QObject* dialog() { return openDialogOf(screen); }

  // Waits until the open dialog is the one titled `title` (a flow moves on in its own time).
  bool showing(const QString& title) { return testing::dialogShowing(screen, title); }

  // Presses the dialog's action at `index` as its button would.
  void press(int index) { testing::pressDialogAction(dialog(), index); }

  // Fills the first text box of the open dialog.
  void type(const QString& text) {
    // Matching by class name walks the whole inheritance chain, so a styled text field derived
    // from QQuickTextInput is found too.
    for (QQuickItem* item : dialog()->findChildren<QQuickItem*>())
      if (item->inherits("QQuickTextInput")) {
        // Replaces the whole text instead of adding to it, so a test can type a second time
        // without clearing the box first.
        item->setProperty("text", text);
        return;
      }
    // FAIL leaves only this helper: the test is marked failed, but its remaining lines still run.
    FAIL() << "no text box";
  }

  // Runs an event loop until the task ends and returns its value, or rethrows what escaped from
  // it. A task can't be copied, so a named one has to be moved in.
  template <class T>
  T finish(QCoro::Task<T> task) {
    return QCoro::waitFor(std::move(task));
  }

  // Declared before the window so that it is destroyed after it: QML objects must not outlive
  // their engine.
  QQmlEngine engine;
  std::unique_ptr<QQuickWindow> window;
  // This and toasts are borrowed from the window's object tree and are valid only as long as the
  // window.
  QQuickItem* screen = nullptr;
  ToastOverlay* toasts = nullptr;
  testing::InstalledRecordingSink sink;
  // The first string is the dialog's title, which the tests compare and wait for.
  const RiskQuestion voidTicket{"Void this ticket?", "The kitchen will be told.", "Void Ticket", "delete", nullptr};
};

// Action 0 is cancel and action 1 is confirm, here and in the tests below. A dialog closed without
// either button has to count as a no.
TEST_F(RiskFlows, TheQuestionIsYesOnlyForTheConfirmButton) {
  struct Case {
    const char* name;
    int pressIndex;  // -1: closed another way (the back key)
    bool answer;
  };
  for (const Case& c : {Case{"confirm", 1, true}, Case{"cancel", 0, false}, Case{"back key", -1, false}}) {
    // A QCoro task starts running when called and returns at its first wait, so the dialog can be
    // checked on the next line without an event loop.
    auto asked = confirmRisk(screen, voidTicket);
    ASSERT_NE(dialog(), nullptr) << c.name;
    EXPECT_EQ(dialog()->property("title").toString(), "Void this ticket?");
    if (c.pressIndex >= 0) press(c.pressIndex);
    else QMetaObject::invokeMethod(dialog(), "close");
    EXPECT_EQ(finish(std::move(asked)), c.answer) << c.name;
  }
}

// Two windows keep their screens apart: a dialog open in one is not the other's, a toast in one
// leaves the other's up, and a window closed with its dialog open answers nothing.
TEST_F(RiskFlows, EachWindowKeepsItsOwnDialogsAndToast) {
  auto second = makeWindow();
  auto* secondScreen = second->findChild<QQuickItem*>(QStringLiteral("screen"));
  auto* secondToasts = second->findChild<ToastOverlay*>(QStringLiteral("toasts"));
  ASSERT_NE(secondScreen, nullptr);
  // The overlay is found from an item of the window, so two windows on one engine must still give
  // two different overlays.
  EXPECT_EQ(ToastOverlay::of(secondScreen), secondToasts);
  EXPECT_EQ(ToastOverlay::of(screen), toasts);

  showAppInfo(screen, "Here");
  showAppInfo(secondScreen, "There");
  EXPECT_EQ(toasts->text(), "Here");
  EXPECT_EQ(secondToasts->text(), "There");

  auto asked = confirmRisk(screen, voidTicket);
  ASSERT_NE(dialog(), nullptr);
  EXPECT_EQ(openDialogOf(secondScreen), nullptr);
  // Asked while the first question is still open, so two flows now wait at once, one in each
  // window.
  auto askedThere = confirmRisk(secondScreen, voidTicket);
  QObject* there = openDialogOf(secondScreen);
  ASSERT_NE(there, nullptr);
  EXPECT_NE(there, dialog());

  // Destroys the second window under its waiting question. secondScreen, secondToasts and there
  // dangle from here on; the task must still end, with false, or the finish below would never
  // return.
  second.reset();
  EXPECT_FALSE(finish(std::move(askedThere)));
  // The first window's question outlived the other window and still takes its own answer.
  press(1);
  EXPECT_TRUE(finish(std::move(asked)));
  EXPECT_EQ(dialog(), nullptr);
}

TEST_F(RiskFlows, WorkRunsOnlyAfterEveryQuestionWasConfirmed) {
  int worked = 0;
  int after = 0;
  RiskFlow flow;
  flow.thenAsk = RiskQuestion{"Really void it?", "", "Void", "", nullptr};
  // The counters are captured by reference, which holds because both runs are finished before the
  // test returns.
  flow.work = [&worked](AppNotifier) -> QCoro::Task<bool> {
    ++worked;
    co_return true;
  };
  flow.thenOnScreen = [&after] { ++after; };

  auto cancelled = askRisk(screen, voidTicket, flow);
  press(1);  // first question: confirm
  // The second question opens in the flow's own time. Without this wait the next press could reach
  // the first dialog, or none.
  ASSERT_TRUE(showing("Really void it?"));
  press(0);  // second: cancel
  finish(std::move(cancelled));
  EXPECT_EQ(worked, 0);

  auto confirmed = askRisk(screen, voidTicket, flow);
  press(1);
  ASSERT_TRUE(showing("Really void it?"));
  press(1);
  finish(std::move(confirmed));
  // The counters run across both flows: the cancelled one added 0 and the confirmed one 1, so
  // confirming just the first question was not enough.
  EXPECT_EQ(worked, 1);
  EXPECT_EQ(after, 1);
}

TEST_F(RiskFlows, AFailingWorkEndsAsAReportAndAToastWithoutTheAfterStep) {
  int after = 0;
  RiskFlow flow;
  flow.work = [](AppNotifier) -> QCoro::Task<bool> {
    // The co_return below is never reached, but it makes the lambda a coroutine: the exception is
    // stored in the task and surfaces when that is awaited, instead of leaving the call itself.
    throw StateError("ledger closed");
    co_return true;
  };
  flow.thenOnScreen = [&after] { ++after; };
  auto asked = askRisk(screen, voidTicket, flow);
  ASSERT_TRUE(showing("Void this ticket?"));
  press(1);
  // Returns normally although the work threw; an exception escaping askRisk would be rethrown here
  // and fail the test.
  finish(std::move(asked));
  EXPECT_EQ(after, 0);
  EXPECT_EQ(toasts->text(), "Couldn't finish that. Try again.");
  EXPECT_EQ(sink->contexts, QStringList{"action failed: Couldn't finish that. Try again."});
}

TEST_F(RiskFlows, ARefusedPrecheckAsksNothing) {
  RiskFlow flow;
  flow.precheck = []() -> QCoro::Task<bool> { co_return false; };
  // Finished without any press, which works only because no dialog is waiting for an answer.
  finish(askRisk(screen, voidTicket, flow));
  EXPECT_EQ(dialog(), nullptr);
}

TEST_F(RiskFlows, AReasonIsRequiredAndPassedOnTrimmed) {
  QString received;
  ReasonFlow flow;
  flow.work = [&received](QString reason, AppNotifier) -> QCoro::Task<bool> {
    received = reason;
    co_return true;
  };
  auto asked = askRiskWithReason(screen, voidTicket, ReasonPrompt{"e.g. wrong item", "Refund £4.00."}, flow);
  // Three spaces trim to nothing, so this counts as no reason at all.
  type("   ");
  press(1);
  ASSERT_NE(dialog(), nullptr);  // refused: the dialog stays with its error
  auto* field = dialog()->findChild<AppFieldBase*>();
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->shownError(), "Enter a reason.");
  type("  wrong item  ");
  press(1);
  finish(std::move(asked));
  EXPECT_EQ(received, "wrong item");
}

TEST_F(RiskFlows, ARiskyActionLocksItsBarUntilItsFlowEnds) {
  AppActionBarModel bar;
  AppAction risky(QStringLiteral("Void"), AppAction::Risky);
  AppRiskConfirm question(voidTicket);
  risky.setRisk(&question);
  bool acted = false;
  risky.setRiskWork([&acted](AppNotifier) -> QCoro::Task<bool> {
    acted = true;
    co_return true;
  });
  AppAction save(QStringLiteral("Save"), AppAction::Main);
  // An empty handler is enough to enable Save, so its later disabled state can come only from the
  // bar's lock.
  save.setOnPressed([] {});
  AppAction disabled(QStringLiteral("Print"), AppAction::Action);
  bar.setActions({&save, &risky, &disabled});
  EXPECT_TRUE(bar.isEnabled(&save));
  EXPECT_FALSE(bar.isEnabled(&disabled));  // no handler: drawn disabled

  // The lock is taken before the call returns, so it already holds while the question is on
  // screen.
  auto flow = bar.runRisky(&risky, screen);
  EXPECT_TRUE(bar.locked());
  EXPECT_FALSE(bar.isEnabled(&save));
  auto second = bar.runRisky(&risky, screen);  // a second press does nothing
  // Ends while the first question is still unanswered, which shows that the second press neither
  // asked nor queued behind it.
  finish(std::move(second));
  press(1);
  finish(std::move(flow));
  EXPECT_TRUE(acted);
  EXPECT_FALSE(bar.locked());

  // A refused precheck releases the lock without asking.
  risky.setPrecheck([]() -> QCoro::Task<bool> { co_return false; });
  finish(bar.runRisky(&risky, screen));
  EXPECT_FALSE(bar.locked());
  EXPECT_EQ(dialog(), nullptr);
}

TEST_F(RiskFlows, ATextPromptRunsOneSubmitAtATimeWithTheTextAsTyped) {
  int submits = 0;
  QString received;
  bool release = false;
  auto prompted = showTextPromptDialog(
      screen, "Save", "Name", "Enter a name.",
      [&](QPointer<DialogResult> dialog, QString text) -> QCoro::Task<void> {
        ++submits;
        received = text;
        // Keeps the submit running until the test sets release. Each 5 ms wait gives control back,
        // so the test can press again in the meantime.
        while (!release) {
          QTimer tick;
          tick.start(5);
          co_await tick;
        }
        // The dialog may have gone during the wait, hence the guarded pointer. Trimming is done
        // here by the callback: it receives "  Patio 2 " and closes with "Patio 2".
        if (dialog) dialog->close(text.trimmed());
      },
      "Rename table");
  QObject* prompt = dialog();
  ASSERT_NE(prompt, nullptr);
  QMetaObject::invokeMethod(prompt, "pressAction", Q_ARG(QVariant, prompt->property("submitAction")));
  EXPECT_EQ(submits, 0);  // empty: refused by the form
  type("  Patio 2 ");
  QMetaObject::invokeMethod(prompt, "pressAction", Q_ARG(QVariant, prompt->property("submitAction")));
  // Pressed while the first submit is still waiting, so the count must stay at 1.
  QMetaObject::invokeMethod(prompt, "pressAction", Q_ARG(QVariant, prompt->property("submitAction")));
  EXPECT_EQ(submits, 1);
  EXPECT_EQ(received, "  Patio 2 ");
  EXPECT_TRUE(prompt->property("busy").toBool());
  // Must be set before finish, or the submit would keep looping and the task never end.
  release = true;
  const std::optional<QVariant> result = finish(std::move(prompted));
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->toString(), "Patio 2");
}

// An action's label or busy changing leaves the bar where it is: telling the bar's bindings again
// would re-run them while that change is still being bound (a binding loop on the main button).
TEST(ActionBarModel, AnActionsOwnChangeReannouncesTheBarOnlyWhenItMoves) {
  AppAction main, back;
  main.setKind(AppAction::Main);
  back.setKind(AppAction::Dismiss);
  AppActionBarModel bar;
  bar.setSize(AppActionBarModel::Finishing);
  bar.setActions({&back, &main});
  ASSERT_EQ(bar.columnMain(), &main);
  int announced = 0;
  // Connected after the setup, so the count covers only the changes made below.
  QObject::connect(&bar, &AppActionBarModel::actionsChanged, [&announced] { ++announced; });

  main.setLabel(QStringLiteral("Send"));
  main.setBusy(true);
  EXPECT_EQ(announced, 0);

  main.setKind(AppAction::Action);  // no main action left: one row, no column
  EXPECT_EQ(announced, 1);
  EXPECT_EQ(bar.columnMain(), nullptr);
  // Changing a kind is enough to move the bar: back becomes its main action without another
  // setActions.
  back.setKind(AppAction::Main);
  EXPECT_EQ(announced, 2);
  EXPECT_EQ(bar.columnMain(), &back);
}

// The groups' buttons are rows keyed by action: a new action is inserted among the buttons already
// shown, and a deleted one leaves its group.
TEST(ActionBarModel, TheGroupsButtonsFollowTheirActionsInPlace) {
  const auto shown = [](const RowList<ActionBarButton>& group) {
    std::vector<AppAction*> actions;
    for (const ActionBarButton& button : group.rows()) actions.push_back(button.action.data());
    return actions;
  };
  AppAction remove, save;
  remove.setKind(AppAction::Risky);
  save.setKind(AppAction::Main);
  AppActionBarModel bar;
  // The kind picks the group, not the place in the list: the risky action goes to the start and
  // the main one to the end, though they are given the other way round.
  bar.setActions({&save, &remove});
  EXPECT_EQ(shown(*bar.startButtons()), std::vector<AppAction*>{&remove});
  EXPECT_EQ(shown(*bar.endButtons()), std::vector<AppAction*>{&save});

  // Watching begins after the first layout, so only the edits made below are recorded.
  testing::ListEdits start(bar.startButtons());
  testing::ListEdits end(bar.endButtons());
  {
    // Lives only in this block: its destruction at the closing brace is the deletion under test,
    // with no setActions call to tell the bar.
    AppAction print;
    print.setKind(AppAction::Action);
    bar.setActions({&remove, &print, &save});
    EXPECT_EQ(shown(*bar.endButtons()), (std::vector<AppAction*>{&print, &save}));
    EXPECT_TRUE(end.reshaped());
    EXPECT_FALSE(end.shownAfresh());
    EXPECT_TRUE(end.changedRows().empty()) << "the main button stays as it was";
    EXPECT_FALSE(start.reshaped());
  }
  EXPECT_EQ(shown(*bar.endButtons()), std::vector<AppAction*>{&save});
  EXPECT_FALSE(end.shownAfresh());
}

// QML writes the bar's list by clearing it and appending each action: a bar being made lays its
// list out at once, and a later list, written literally or passed on from another list, is laid out
// whole, so an action kept from before keeps its button.
TEST(ActionBarModel, AListWrittenInQmlIsLaidOutWholeAndKeepsItsButtons) {
  // Declared first so that it outlives the component and the objects made from it.
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/"));
  QQmlComponent component(&engine);
  // The two bars change in opposite directions on one switch: 'literal' goes from two actions to
  // one, 'passed' from one to two.
  component.setData("import QtQuick\nimport Quorvel.Kit\n"
                    "Item {\n"
                    "  id: root\n"
                    "  property bool more: false\n"
                    "  AppAction { id: save; kind: AppAction.Main }\n"
                    "  AppAction { id: printAction; kind: AppAction.Action }\n"
                    "  property list<AppAction> given: more ? [printAction, save] : [save]\n"
                    "  AppActionBar { objectName: 'literal'; actions: more ? [save] : [printAction, save] }\n"
                    "  AppActionBar { objectName: 'passed'; actions: root.given }\n"
                    "}\n",
                    QUrl(QStringLiteral("file:///bar_lists.qml")));
  std::unique_ptr<QObject> root(component.create());
  ASSERT_TRUE(root) << component.errorString().toStdString();
  const auto bar = [&](const char* name) {
    QObject* item = root->findChild<QObject*>(QString::fromLatin1(name));
    return item ? item->property("model").value<AppActionBarModel*>() : nullptr;
  };
  // Names each button by its action's kind: Main reads as "save", anything else as "print".
  const auto shownKinds = [](AppActionBarModel* model) {
    std::vector<QString> kinds;
    for (const ActionBarButton& button : model->endButtons()->rows())
      kinds.push_back(button.action && button.action->kind() == AppAction::Main ? QStringLiteral("save") : QStringLiteral("print"));
    return kinds;
  };
  AppActionBarModel* literal = bar("literal");
  AppActionBarModel* passed = bar("passed");
  ASSERT_NE(literal, nullptr);
  ASSERT_NE(passed, nullptr);
  EXPECT_EQ(shownKinds(literal), (std::vector<QString>{"print", "save"}));
  EXPECT_EQ(shownKinds(passed), (std::vector<QString>{"save"}));

  testing::ListEdits literalEdits(literal->endButtons());
  testing::ListEdits passedEdits(passed->endButtons());
  QSignalSpy literalRemoved(literal->endButtons(), &QAbstractItemModel::rowsRemoved);
  QSignalSpy passedRemoved(passed->endButtons(), &QAbstractItemModel::rowsRemoved);
  root->setProperty("more", true);
  // Delivers whatever the change has posted before the rows are read.
  QCoreApplication::processEvents();
  EXPECT_EQ(shownKinds(literal), (std::vector<QString>{"save"}));
  EXPECT_EQ(shownKinds(passed), (std::vector<QString>{"print", "save"}));
  EXPECT_FALSE(literalEdits.shownAfresh());
  EXPECT_FALSE(passedEdits.shownAfresh());
  // Going from print and save to save alone takes one removal; emptying the group and filling it
  // again would have removed the kept button as well.
  EXPECT_EQ(literalRemoved.count(), 1) << "only the dropped action's button goes";
  EXPECT_EQ(passedRemoved.count(), 0) << "the kept action's button stays";
}

}  // namespace
}  // namespace quorvel

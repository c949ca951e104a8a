/*
 * Checks the small decisions the shared widgets leave to plain functions: when a dialog fills the
 * screen, how far a view scrolls, which field text is refused, how many columns a grid gets and
 * what a tap or step yields. These tests pass numbers or text straight in and compare the result,
 * with rows chosen on both sides of a limit. The support contact test is the exception: it needs a
 * window with a provider container installed, because the opener is looked up through the item it
 * is given.
 */
#include "core/errors/error_types.h"
#include "core/providers/provider_container.h"
#include "recording_sink.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_stepper.h"
#include "shared/widgets/card_grid.h"
#include "shared/widgets/kit_rules.h"
#include "shared/widgets/provider_scope.h"
#include "shared/widgets/confirmation_dialog.h"
#include "shared/widgets/field_lengths.h"
#include "shared/widgets/scroll_into_view.h"
#include "shared/widgets/support_contact.h"
#include "shared/widgets/text_prompt_dialog.h"

#include <QQuickWindow>
#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(DialogRules, FullScreenOnlyForWideFramesInNarrowWindows) {
  struct Case {
    double window, frame;
    bool full;
  };
  // Both limits are strict: a 600 wide window is no longer narrow, and a 420 frame is not yet
  // wide. The row of 599.5 and 420.5 fails if the window width is rounded up or the frame width is
  // cut to a whole number before comparing.
  const Case cases[] = {{590, 440, true}, {600, 440, false}, {590, 420, false}, {599.5, 420.5, true},
                        {1280, 900, false}, {320, 380, false}};
  for (const Case& c : cases) EXPECT_EQ(dialogFullScreenOn(c.window, c.frame), c.full) << c.window << " " << c.frame;
}

TEST(ScrollIntoView, MovesTheLeastThatShowsTheSpanWithItsMargin) {
  struct Case {
    const char* what;
    double contentY, top, bottom, wanted;
  };
  // A view 300 high over content 1000 high, 24 of margin.
  const Case cases[] = {
      {"already in view", 100, 150, 200, 100},
      {"below: its bottom and margin at the view's bottom", 0, 500, 540, 264},
      {"above: its top less the margin at the view's top", 400, 200, 240, 176},
      {"taller than the view: its top", 0, 400, 900, 376},
      {"near the end: never past it", 0, 960, 1000, 700},
      {"near the start: never before it", 300, 10, 40, 0},
      {"half hidden at the bottom", 0, 280, 320, 44},
  };
  // For a span of 500 to 540 the bottom plus margin is 564, less the 300 of view gives 264. The
  // span 960 to 1000 would give 724 that way, but the offset stops at 1000 - 300 = 700. In the
  // tall row, aligning the bottom would give 624 and hide the start, so the top wins with 400 - 24
  // = 376.
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(scrolledToShow(c.contentY, 300, 1000, c.top, c.bottom, 24), c.wanted) << c.what;
  // Content shorter than the view never scrolls.
  EXPECT_DOUBLE_EQ(scrolledToShow(0, 300, 200, 150, 190, 24), 0);
}

TEST(FieldTexts, EmptyOrBlankTextIsRefusedAndSpacesElsewhereKept) {
  EXPECT_EQ(reasonError(""), "Enter a reason.");
  EXPECT_EQ(reasonError("   \t"), "Enter a reason.");
  EXPECT_EQ(reasonError(" customer cancelled "), "");
  EXPECT_EQ(promptError("  ", "Enter a name."), "Enter a name.");
  EXPECT_EQ(promptError(" Bar ", "Enter a name."), "");
}

TEST(FieldTexts, ATextOverItsLimitSaysTheLimit) {
  EXPECT_EQ(reasonError(QString(200, QLatin1Char('r'))), "");
  EXPECT_EQ(reasonError(QString(201, QLatin1Char('r'))), "A reason can be at most 200 characters.");
  const QString tooLong = QStringLiteral("A room name can be at most 60 characters.");
  // The limit itself is still accepted; the first refused length is one more. Here the limit and
  // its message come from the caller, while reasonError has its own.
  EXPECT_EQ(promptError(QString(60, QLatin1Char('x')), "Enter a room name.", 60, tooLong), "");
  EXPECT_EQ(promptError(QString(61, QLatin1Char('x')), "Enter a room name.", 60, tooLong), tooLong);
  EXPECT_EQ(promptError(" ", "Enter a room name.", 60, tooLong), "Enter a room name.");
  // A field takes one character over its limit: a paste is bounded and still shows the message.
  EXPECT_EQ(FieldLengths::roomName(), 61);
  EXPECT_EQ(FieldLengths::orderNote(), 501);
}

TEST(CardGrid, PicksTheFirstColumnChoiceThatFits) {
  struct Case {
    double width;
    int cards, columns;
  };
  // Four columns of 210 with three gaps of 16 need 888, and two need 436, which is why 887 and 435
  // drop to the next choice. At 700 three would fit (662), but 3 is not among the choices. Too
  // little width or no cards at all still gives one column, never zero.
  const Case cases[] = {
      {888, 8, 4}, {887, 8, 2}, {436, 8, 2}, {435, 8, 1},
      {700, 8, 2},   // a fit of 3 gives 2
      {1000, 3, 3},  // never more columns than cards
      {900, 5, 4},   {100, 5, 1}, {2000, 0, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(cardGridColumns(c.width, 210, {4, 2, 1}, 16, c.cards), c.columns) << c.width;
}

TEST(Stepper, ButtonsFollowValueAndBounds) {
  struct Case {
    std::optional<int> value;
    int minimum;
    std::optional<int> maximum;
    bool canDecrease, canIncrease;
    int increased;
  };
  const Case cases[] = {
      {std::nullopt, 2, 9, false, true, 2},  // no value: "+" picks the minimum
      {2, 2, 9, false, true, 3},             // at the minimum
      {9, 2, 9, true, false, 10},            // at the maximum
      {50, 0, std::nullopt, true, true, 51}, // no maximum: "+" always on
  };
  for (const Case& c : cases) {
    const StepperRules rules{c.value, c.minimum, c.maximum};
    EXPECT_EQ(rules.canDecrease(), c.canDecrease);
    EXPECT_EQ(rules.canIncrease(), c.canIncrease);
    // The step itself is not held to the maximum: at 9 of 9 it still gives 10, so callers must ask
    // canIncrease first.
    EXPECT_EQ(rules.increased(), c.increased);
  }
  // The extra parentheses keep the preprocessor from splitting the braced list at its commas.
  EXPECT_EQ((StepperRules{5, 0, std::nullopt}.decreased()), 4);
}

TEST(BagCount, TappingTheSelectedChipClearsIt) {
  EXPECT_EQ(bagCountAfterTap(3, 3), 0);
  EXPECT_EQ(bagCountAfterTap(3, 5), 5);
  EXPECT_EQ(bagCountAfterTap(0, 1), 1);
  EXPECT_EQ(bagCountAfterTap(7, 2), 2);
}

// The link opens through the mail opener of the container of the window the contact is shown in.
TEST(SupportContact, OpensAMailLinkAndReportsAPlatformFailure) {
  testing::InstalledRecordingSink sink;
  QStringList& reports = sink->contexts;
  QUrl opened;
  OpenLink open = [&](const QUrl& url) {
    opened = url;
    return false;  // no mail program: nothing to say
  };
  // The override calls through the local variable by reference, so assigning a new lambda to it
  // below changes the opener without rebuilding the container.
  ProviderContainer container(
      {mailOpenerProvider.overrideWithValue(OpenLink([&](const QUrl& url) { return open(url); }))});
  QQuickWindow window;
  provider_scope::install(window, [&container] { return &container; });
  // Declared after the window so that it is destroyed first; otherwise its parent item would
  // delete an object that lives on the stack.
  QQuickItem contact(window.contentItem());

  KitRules().openSupportMail(&contact);
  EXPECT_EQ(opened.scheme(), "mailto");
  EXPECT_EQ(opened.path(), QString::fromLatin1(kSupportEmail));
  EXPECT_TRUE(reports.isEmpty());

  open = [](const QUrl&) -> bool { throw PlatformChannelException("no_handler", "no mail app"); };
  KitRules().openSupportMail(&contact);
  EXPECT_EQ(reports, QStringList{"support email"});

  // Only the platform's own failure is turned into a report; a programming error must reach the
  // caller.
  open = [](const QUrl&) -> bool { throw std::logic_error("bug"); };
  EXPECT_THROW(KitRules().openSupportMail(&contact), std::logic_error);
}

}  // namespace
}  // namespace quorvel

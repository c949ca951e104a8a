/*
 * Drives the store hours card through a stream of business settings and checks what can be edited,
 * saved or cancelled in each state. Changes go from the editor into the card's draft; save()
 * checks that draft and asks for confirmation, and confirmSave() starts the write. The write ends
 * in a short timer that succeeds or throws, and the tests then send the stored hours back through
 * the stream themselves. A stream event or a save needs settle() before its effect can be checked.
 * The last test uses the editor alone, which hands a changed draft to its listener and keeps its
 * own as it was.
 */
#include "features/settings/presentation/store_hours_card_model.h"

#include "core/data/business/business_settings_provider.h"
#include "core/data/firestore/online_writer.h"
#include "core/errors/exceptions.h"
#include "core/providers/stream.h"
#include "features/settings/providers/settings_writer_provider.h"
#include "features/settings/services/settings_writer.h"
#include "core/data/business/store_hours.h"
#include "support/member_fixtures.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <memory>

namespace quorvel {
namespace {

constexpr int kMon = 1, kTue = 2;

// Lets the event loop run for a moment, so a save in flight ends.
void settle() {
  // The loop runs for at least 20 milliseconds, well above the 1 millisecond a save sleeps. A
  // fixed number of passes could end before that timer is due.
  QElapsedTimer waited;
  waited.start();
  do {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  } while (waited.elapsed() < 20);
}

BusinessSettings settingsWith(StoreHours hours) {
  BusinessSettings settings;
  settings.countryCode = "GB";
  settings.countryName = "United Kingdom";
  settings.currencyCode = "GBP";
  settings.currencySymbol = "\u00a3";
  settings.taxRate = 0.2;
  settings.storeHours = std::move(hours);
  return settings;
}

// Times are minutes from midnight: 540 is 9:00 AM and 1320 is 10:00 PM.
StoreHours weekdays() { return StoreHours({{kMon, {540, 1320}}, {kTue, {540, 1320}}}); }

// A writer whose every save is recorded and answered by the test.
struct RecordingSaves {
  std::vector<StoreHours> saved;
  // Read when the save's delay is over, not when the save starts, so it must keep its value until
  // settle() returns.
  bool fail = false;
};

class StoreHoursCardTest : public ::testing::Test {
 protected:
  StoreHoursCardTest()
      : container_({businessSettingsProvider.overrideWith([this](Ref) { return settings_.stream(); }),
                    settingsWriterProvider.overrideWith([this](Ref&) { return writer(); })}) {}

  std::shared_ptr<SettingsWriter> writer() {
    // No connection answers: the online writer is replaced by one whose transaction fails or
    // records, through a member reader that is the owner.
    auto saves = saves_;
    // The connection always reports online, so a failure can come from record() alone. The lambda
    // captures the shared recorder and not the fixture.
    auto online = OnlineWriter::create(
        [] { return Stream<ConnectionStatus>::value(ConnectionStatus::online); },
        [saves](OnlineWriter::Body body) -> QCoro::Task<void> { return record(saves, std::move(body)); },
        OnlineWriter::serverChecksOf());
    return std::make_shared<SettingsWriter>("own1", [] { return testing::knownMember(true, "active"); }, online,
                                            nullptr);
  }

  // Static and given its own share of the recorder, so a save still in flight does not depend on
  // the fixture. The write's body is ignored, and nothing is stored.
  static QCoro::Task<void> record(std::shared_ptr<RecordingSaves> saves, OnlineWriter::Body) {
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));  // a save takes a while
    if (saves->fail) throw FriendlyMessageException("No internet connection. Check your network and try again.");
    co_return;
  }

  // Plays the part of the settings document changing, whether by this till or another, and returns
  // once the card has had time to react.
  void show(MaybeBusinessSettings settings) {
    settings_.add(std::move(settings));
    settle();
  }

  StreamController<MaybeBusinessSettings> settings_ = StreamController<MaybeBusinessSettings>::broadcast();
  std::shared_ptr<RecordingSaves> saves_ = std::make_shared<RecordingSaves>();
  // Declared last because its overrides use the members above through the fixture: it is built
  // after them and destroyed before them.
  ProviderContainer container_;
};

TEST_F(StoreHoursCardTest, ModesAndEnablingFollowTheStoredHours) {
  struct Case {
    const char* what;
    // Two levels of absence are kept apart: an empty outer value means nothing was sent yet, while
    // an empty inner one means the settings arrived and there is no document.
    std::optional<MaybeBusinessSettings> shown;  // none: still loading
    bool editing, canEdit, showCancel, canSave, editorEnabled;
  };
  // A text where a day's period is expected, so the day cannot be read. The card then opens for
  // editing, as it does for empty hours.
  const cloud::Value unreadable(cloud::ValueMap{{"mon", "9 to 5"}});
  const Case cases[] = {
      {"loading", std::nullopt, true, false, false, false, true},
      {"no settings document", MaybeBusinessSettings(), true, true, false, true, true},
      {"empty hours", settingsWith(StoreHours()), true, true, false, true, true},
      {"an unreadable day", settingsWith(StoreHours::fromMap(&unreadable)), true, true, false, true, true},
      {"complete hours", settingsWith(weekdays()), false, true, false, false, false},
  };
  // The cases share one container, so the loading case stands first, before any settings have been
  // sent. Cancel is not offered in any of them, since edit() was never called.
  for (const auto& c : cases) {
    StoreHoursCardModel card;
    card.useContainer(&container_);
    if (c.shown) show(*c.shown);
    EXPECT_EQ(card.editing(), c.editing) << c.what;
    EXPECT_EQ(card.canEdit(), c.canEdit) << c.what;
    EXPECT_EQ(card.showCancel(), c.showCancel) << c.what;
    EXPECT_EQ(card.canSave(), c.canSave) << c.what;
    EXPECT_EQ(card.editor()->enabled(), c.editorEnabled) << c.what;
  }
}

TEST_F(StoreHoursCardTest, EditChangeCancelAndTheSeedFromAnotherTill) {
  StoreHoursCardModel card;
  card.useContainer(&container_);
  show(settingsWith(weekdays()));
  EXPECT_EQ(card.draft(), HoursDraft::from(weekdays()));

  // Another till saves: shown at once while nothing was changed here.
  const StoreHours later({{kMon, {600, 1320}}});
  show(settingsWith(later));
  EXPECT_EQ(card.draft(), HoursDraft::from(later));

  card.edit();
  EXPECT_TRUE(card.editing());
  EXPECT_TRUE(card.showCancel());
  EXPECT_FALSE(card.canSave());  // nothing changed yet
  // Tuesday is closed in the hours last received, so opening it gives a period with neither time
  // set. That alone counts as a change.
  card.editor()->setDayOpen(kTue, true);
  EXPECT_TRUE(card.changed());
  EXPECT_TRUE(card.canSave());
  EXPECT_EQ(card.editor()->draft().periodOn(kTue), kEmptyPeriodDraft);

  // Changed here: the other till's save no longer replaces the draft.
  show(settingsWith(weekdays()));
  // The stream has just brought 540 to 1320 for Tuesday, so an empty period here proves that the
  // local draft was kept.
  EXPECT_EQ(card.draft().periodOn(kTue), kEmptyPeriodDraft);

  card.cancel();
  EXPECT_FALSE(card.editing());
  EXPECT_FALSE(card.changed());
  // Cancel returns to the newest stored hours, which arrived during the edit, and not to the ones
  // the edit began with.
  EXPECT_EQ(card.draft(), HoursDraft::from(weekdays()));
  card.editor()->setDayOpen(kTue, false);  // showing: the editor changes nothing
  EXPECT_FALSE(card.changed());
}

TEST_F(StoreHoursCardTest, SaveShowsMissingTimesThenConfirmsAndSaves) {
  StoreHoursCardModel card;
  card.useContainer(&container_);
  show(MaybeBusinessSettings());
  EXPECT_EQ(card.fieldError(), "");
  // Errors stay hidden until the first attempt to save. From then on the text follows the draft
  // with each change, as the checks below show without another save().
  EXPECT_FALSE(card.save());
  EXPECT_EQ(card.fieldError(), "Open at least one day.");
  EXPECT_FALSE(card.confirming());

  card.editor()->setDayOpen(kMon, true);
  EXPECT_EQ(card.fieldError(), "Monday: set the opening and closing time.");
  // The flag picks the chip: false sets the opening time and true the closing time. Monday opens
  // at 18:00 and closes at 3:00, which falls on Tuesday.
  card.editor()->pickTime(kMon, false, 18, 0);
  card.editor()->pickTime(kMon, true, 3, 0);
  card.editor()->setDayOpen(kTue, true);
  // Tuesday opens at 2:00, an hour before Monday's period ends. Moving it to 3:00 below clears the
  // error, so one day may open at the very minute the other closes.
  card.editor()->pickTime(kTue, false, 2, 0);
  card.editor()->pickTime(kTue, true, 11, 0);
  EXPECT_EQ(card.fieldError(), "Monday closes after Tuesday opens.");
  EXPECT_FALSE(card.save());
  card.editor()->pickTime(kTue, false, 3, 0);
  EXPECT_EQ(card.fieldError(), "");

  // A true result means that the question is open, not that anything was written. Dismissing it
  // leaves no save running.
  ASSERT_TRUE(card.save());
  EXPECT_TRUE(card.confirming());
  card.dismissConfirm();
  EXPECT_FALSE(card.saving());

  // A failed save keeps the draft, the changed flag and editing.
  saves_->fail = true;
  ASSERT_TRUE(card.save());
  card.confirmSave();
  // Checked before the event loop runs again: the save is still asleep, so the card must be busy
  // and refuse a second save.
  EXPECT_TRUE(card.saving());
  EXPECT_FALSE(card.canSave());
  settle();
  EXPECT_FALSE(card.saving());
  EXPECT_TRUE(card.changed());
  EXPECT_TRUE(card.editing());
  EXPECT_EQ(card.draft().periodOn(kTue), (PeriodDraft{180, 660}));

  saves_->fail = false;
  ASSERT_TRUE(card.save());
  card.confirmSave();
  settle();
  EXPECT_FALSE(card.saving());
  EXPECT_FALSE(card.changed());
  EXPECT_FALSE(card.submitted());
  // The picked times in minutes: 18:00 is 1080, 3:00 is 180 and 11:00 is 660. Sending them through
  // the stream stands for the stored document coming back.
  const StoreHours saved({{kMon, {1080, 180}}, {kTue, {180, 660}}});
  show(settingsWith(saved));
  EXPECT_FALSE(card.editing());
  EXPECT_EQ(card.draft(), HoursDraft::from(saved));
}

TEST_F(StoreHoursCardTest, ACardThatWentAwayDuringTheSaveIsLeftAlone) {
  auto card = std::make_unique<StoreHoursCardModel>();
  card->useContainer(&container_);
  show(MaybeBusinessSettings());
  card->editor()->setDayOpen(kMon, true);
  card->editor()->pickTime(kMon, false, 9, 0);
  card->editor()->pickTime(kMon, true, 17, 0);
  ASSERT_TRUE(card->save());
  card->confirmSave();
  // Destroyed between the start of the save and the end of its delay, so the coroutine resumes
  // without its card. The unique_ptr is what lets the test choose this moment.
  card.reset();
  settle();  // the save ends after the card is gone; nothing touches it (the sanitizers watch)
}

TEST(StoreHoursEditorTest, RowsChipsAndLayout) {
  StoreHoursEditorModel editor;
  HoursDraft last;
  editor.onChange([&](const HoursDraft& next) { last = next; });
  // The three periods cover the next day mark. Equal times run a full day and get +1d, 1320 to 120
  // passes midnight and gets it too, and a closing time without an opening has nothing to compare
  // with and gets none.
  const HoursDraft draft = HoursDraft()
                               .withPeriod(kMon, PeriodDraft{540, 540})
                               .withPeriod(kTue, PeriodDraft{std::nullopt, 60})
                               .withPeriod(3, PeriodDraft{1320, 120});
  editor.show(draft, true);
  const auto cell = [&](int row, int role) { return editor.data(editor.index(row), role); };
  struct Case {
    // Rows count from 0 and days from 1, so row 0 is Monday and row 6 is Sunday. Row 3 is a closed
    // day: its texts are empty and neither time counts as unset.
    int row;
    bool open;
    QString opening, closing;
    bool openingUnset, closingUnset;
  };
  const Case cases[] = {
      {0, true, "9:00 AM", "9:00 AM +1d", false, false},
      {1, true, "Set", "1:00 AM", true, false},
      {2, true, "10:00 PM", "2:00 AM +1d", false, false},
      {3, false, "", "", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cell(c.row, StoreHoursEditorModel::IsOpenRole).toBool(), c.open) << c.row;
    EXPECT_EQ(cell(c.row, StoreHoursEditorModel::OpeningTextRole).toString(), c.opening) << c.row;
    EXPECT_EQ(cell(c.row, StoreHoursEditorModel::ClosingTextRole).toString(), c.closing) << c.row;
    EXPECT_EQ(cell(c.row, StoreHoursEditorModel::OpeningUnsetRole).toBool(), c.openingUnset) << c.row;
    EXPECT_EQ(cell(c.row, StoreHoursEditorModel::ClosingUnsetRole).toBool(), c.closingUnset) << c.row;
  }
  EXPECT_EQ(closingChipText(PeriodDraft{std::nullopt, std::nullopt}), "Set");
  EXPECT_EQ(closingChipText(PeriodDraft{std::nullopt, 0}), "12:00 AM");  // no opening: no +1d
  EXPECT_EQ(StoreHoursEditorModel::unsetColor(), QColor(0xB4, 0x53, 0x09));

  // 300 is the narrowest width that shows full day names; one less switches to the short ones.
  editor.setAvailableWidth(300);
  EXPECT_EQ(cell(6, StoreHoursEditorModel::NameRole).toString(), "Sunday");
  editor.setAvailableWidth(299);
  EXPECT_EQ(cell(6, StoreHoursEditorModel::NameRole).toString(), "Sun");

  const int column = editor.timeColumnWidth();
  EXPECT_GT(column, 15);
  // The wide layout needs two time columns and 116 more. The column width is read from the editor,
  // so the limit is tested without assuming its value.
  EXPECT_TRUE(storeHoursWideLayout(2 * column + 116, column));
  EXPECT_FALSE(storeHoursWideLayout(2 * column + 115, column));

  // The picker starts at the chip's time, or noon.
  EXPECT_EQ(editor.pickerStart(kTue, false), 720);
  EXPECT_EQ(editor.pickerStart(kTue, true), 60);
  EXPECT_EQ(editor.pickerHelp(false), "OPENS AT");
  EXPECT_EQ(editor.pickerHelp(true), "CLOSES AT");

  // 23:30 is 23 * 60 + 30 = 1410. The closing time of 60 is carried along, so the listener gets a
  // whole draft and not just the changed time.
  editor.pickTime(kTue, false, 23, 30);
  EXPECT_EQ(last.periodOn(kTue), (PeriodDraft{1410, 60}));
  EXPECT_EQ(editor.draft(), draft);  // the editor changes nothing itself
  editor.setDayOpen(kMon, false);
  EXPECT_FALSE(last.periodOn(kMon));
  editor.show(draft, false);
  // Cleared first, because the draft left by the earlier calls would hide whether the disabled
  // editor had sent anything.
  last = HoursDraft();
  editor.setDayOpen(5, true);
  EXPECT_EQ(last, HoursDraft());  // disabled: no change goes out
}

}  // namespace
}  // namespace quorvel

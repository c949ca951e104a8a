// The end of the day's screens: their words and decisions without a window, and every screen
// rendered offscreen at 1280 and 400 wide (any QML warning fails).
#include "features/compliance/presentation/cash_out_screen_model.h"
#include "features/compliance/presentation/closing_checklist.h"
#include "features/compliance/presentation/closing_checklist_model.h"
#include "features/compliance/presentation/closing_tasks_editor_model.h"
#include "features/compliance/presentation/damaged_records_model.h"
#include "features/compliance/presentation/end_of_day_model.h"
#include "features/compliance/presentation/records_notice_model.h"
#include "features/compliance/presentation/records_unavailable_model.h"
#include "features/compliance/presentation/takings_card_texts.h"

#include "core/data/business/business_scope.h"
#include "core/data/business/business_settings_provider.h"
#include "core/data/sales/open_day.h"
#include "core/data/sales/sales_file_exceptions.h"
#include "core/data/sales/sales_repository_providers.h"
#include "core/data/sales/sales_test_support.h"
#include "core/data/sales/training_mode_provider.h"
#include "core/platform/health/device_health_provider.h"
#include "core/providers/providers.h"
#include "features/auth/providers/identity_providers.h"
#include "features/auth/providers/member_providers.h"
#include "features/compliance/closing_tasks/closing_tasks_providers.h"
#include "features/compliance/records/records_export.h"
#include "features/shifts/models/wall_clock_zone.h"
#include "features/shifts/providers/business_calendar_providers.h"
#include "features/shifts/providers/business_today_provider.h"
#include "features/shifts/providers/shifts_test_support.h"
#include "features/tables/providers/floor_providers.h"
#include "shared/widgets/provider_scope.h"
#include "shared/widgets/recording_sink.h"
#include "support/started_process.h"
#include "support/member_fixtures.h"
#include "support/run_task.h"
#include "support/layout_check.h"
#include "support/list_edits.h"
#include "support/test_paths.h"
#include "support/window_items.h"
#include "support/training_mode_fixtures.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimeZone>
// Clicks go to the window as a QGuiApplication's would: Qt Test must not take it for a widgets
// application.
#undef QT_WIDGETS_LIB
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace quorvel {
namespace {

using namespace std::chrono_literals;

// Times in the wording tests are rendered through this zone, so a text such as "12:00 PM" doesn't
// change with the time zone of the machine that runs them.
const LocalWallClockZone kUtc(QTimeZone::utc());

// Covers both ends of the count wording: zero takes the plural ("0 orders"), one takes the
// singular ("1 order"). The currency symbol is passed in, so amounts get it from the caller.
TEST(TakingsCardTexts, NoSalesAndOnePaidTicket) {
  const TakingsCardTexts none = takingsCardTexts(noSalesTakings(), "\u00A3");
  EXPECT_EQ(none.total, "\u00A30.00");
  EXPECT_EQ(none.cashPence + none.cardPence, 0);
  EXPECT_EQ(none.voidsCount, "0 orders");
  EXPECT_EQ(none.refundsCount, "0 tickets");
  EXPECT_EQ(none.ordersLine, "0 paid orders \u00B7 tables 0 \u00B7 takeout 0");
  DayTakings one;
  one.paidTakeout = 1;
  one.voidedOrders = 1;
  one.refundedTakeout = 1;
  // 12.5 pounds has to come out twice: as the text "Card £12.50" and as 1250 whole pence.
  one.card = 12.5;
  const TakingsCardTexts texts = takingsCardTexts(one, "\u00A3");
  EXPECT_EQ(texts.ordersLine, "1 paid order \u00B7 tables 0 \u00B7 takeout 1");
  EXPECT_EQ(texts.voidsCount, "1 order");
  EXPECT_EQ(texts.refundsCount, "1 ticket");
  EXPECT_EQ(texts.card, "Card \u00A312.50");
  EXPECT_EQ(texts.cardPence, 1250);
  // The card's small figures, in order; discounts have no count line.
  const std::vector<TakingsTile> tiles = takingsTiles(texts);
  // Asserted, not merely expected, because the lines below index the vector and a shorter one
  // would be read past its end.
  ASSERT_EQ(tiles.size(), 3u);
  EXPECT_EQ(tiles[0], (TakingsTile{"voids", "Voids", texts.voidsAmount, "1 order"}));
  EXPECT_EQ(tiles[1], (TakingsTile{"refunds", "Refunds", texts.refundsAmount, "1 ticket"}));
  EXPECT_EQ(tiles[2], (TakingsTile{"discounts", "Discounts given", texts.discounts, ""}));
  // 480 is the exact switch point: at that width the three tiles stand side by side, and one unit
  // less stacks them in a single column.
  EXPECT_EQ(takingsTileColumns(480), 3);
  EXPECT_EQ(takingsTileColumns(479), 1);
}

TEST(SalesRecordsLines, NewestThreeAndTheRest) {
  ExportedFiles listing;
  listing.location = "/docs/Quorvel Sales Data";
  EXPECT_EQ(salesRecordsLines(listing).emptyText, "No sales files yet. Cash Out saves a copy here.");
  // Builds four files dated 8, 7, 6 and 5 March with sizes 500, 1500, 2500 and 3500 bytes. They
  // are already newest first, so the first three are expected to be listed and the fourth is left
  // to the "+ 1 more" line.
  for (int i = 0; i < 4; ++i) {
    listing.files.push_back(ExportedFile{QString("day%1.csv").arg(i), "Quorvel Sales Data/2025/03 March",
                                         qint64(500 + i * 1000),
                                         QDateTime(QDate(2025, 3, 8 - i), QTime(15, 5), QTimeZone::utc())});
  }
  const SalesRecordsLines lines = salesRecordsLines(listing);
  ASSERT_EQ(lines.files.size(), 3u);
  EXPECT_EQ(lines.files[0].first, "day0.csv");
  EXPECT_TRUE(lines.files[0].second.endsWith("  \u00B7  500 B"));
  EXPECT_TRUE(lines.files[1].second.endsWith("  \u00B7  1.5 KB"));
  EXPECT_EQ(lines.moreLine, "+ 1 more in the folder");
  // The flag picks the wording: true adds "yet", which suits a day that can still take orders,
  // while false states a plain fact about a named day. The day phrase itself is supplied by the
  // caller.
  EXPECT_EQ(topItemsEmptyText(true, "today"), "No confirmed order items yet today.");
  EXPECT_EQ(topItemsEmptyText(false, "on Sat 8 Mar"), "No confirmed order items on Sat 8 Mar.");
}

TEST(CashOutWords, HeaderQuestionAndHoursPill) {
  const BusinessCalendar calendar = testing::utcCalendar();
  // The test start instant is noon UTC on Saturday 8 March 2025, which is where "12:00 PM" here
  // and the relative times in the checklist test come from.
  OpenDay day{"2025-03-08", Instant::fromMicrosSinceEpoch(testing::kTestStartMicros), "Sam"};
  const CashOutHeader header = cashOutHeader(day, &calendar, kUtc);
  EXPECT_EQ(header.title, "Cash out \u00B7 Sat 8 Mar");
  EXPECT_EQ(header.cashedInLine, "Cashed in 12:00 PM by Sam");
  EXPECT_EQ(header.hoursPill, "10:00 AM \u2013 10:00 PM");
  EXPECT_EQ(cashOutHeader(day, nullptr, kUtc).hoursPill, "") << "no calendar, no pill";
  // A day id that can't be read as a date finds no opening hours, so the pill is empty even though
  // a calendar is there. The next line does the same for the cashed-in line when both time and
  // name are absent.
  EXPECT_EQ(cashOutHeader(OpenDay{"someday", std::nullopt, std::nullopt}, &calendar, kUtc).hoursPill, "");
  EXPECT_EQ(cashOutHeader(OpenDay{"2025-03-08", std::nullopt, std::nullopt}, &calendar, kUtc).cashedInLine, "");
  // The closing jobs' state is passed as its own type. When the jobs couldn't be checked, the
  // question still lets the day end but adds a sentence saying so.
  EXPECT_EQ(cashOutQuestionMessage("2025-03-08", ClosingJobsClear{}), "End Sat 8 Mar and save its sales.");
  EXPECT_EQ(cashOutQuestionMessage("2025-03-08", ClosingJobsUnchecked{}),
            "End Sat 8 Mar and save its sales. Closing jobs could not be checked.");
}

// One set of facts is changed step by step, so each expectation below depends on the assignments
// before it. Moving or removing a step changes what the later captions are computed from.
TEST(ClosingChecklist, RowsCaptionAndBlockedFlag) {
  ChecklistFacts facts;
  facts.openDayId = "2025-03-08";
  // The open day is among the changed days too, yet the "not saved" row names just Thu 6 Mar: the
  // day still running is expected to be unsaved and isn't reported as an earlier one.
  facts.exportStatus.changedDays = {"2025-03-06", "2025-03-08"};
  facts.blockers = AsyncValue<CashOutBlockers>::data({2, 1});
  facts.unreadable = AsyncValue<std::vector<UnreadableRecord>>::data({UnreadableRecord{}});
  facts.tasks = AsyncValue<ClosingTasksSnapshot>::data({true, {{"a", "Fryer", 0}, {"b", "Mop", 1}}, false});
  facts.ticks = AsyncValue<ClosingTicks>::data({"b"});
  facts.canEdit = true;
  const auto rows = checklistRows(facts);
  // Two open tables, one earlier unsaved day, one uncollected takeout and one unreadable record
  // give four rows, and the two jobs bring it to six.
  ASSERT_EQ(rows.size(), 6u);
  // Each row keeps its key whatever it says, so a list shows a change as that row's change.
  std::vector<QString> keys;
  for (const ChecklistRow& row : rows) keys.push_back(row.key);
  EXPECT_EQ(keys, (std::vector<QString>{"tables", "earlier", "takeout", "records", "job:a", "job:b"}));
  EXPECT_EQ(rows[0].label, "2 tables are still open");
  EXPECT_EQ(rows[0].actionLabel, "Go to Tables");
  EXPECT_EQ(rows[1].label, "Thu 6 Mar not saved");
  EXPECT_EQ(rows[2].label, "1 takeout not collected");
  EXPECT_EQ(rows[3].label, "1 record could not be read");
  EXPECT_EQ(rows[4].icon(), "check_box_blank");
  EXPECT_EQ(rows[5].icon(), "check_box");
  EXPECT_EQ(rows[5].colour(), "green");
  EXPECT_EQ(checklistEditLabel(facts), "Edit Jobs");
  EXPECT_TRUE(checklistBlocked(facts));
  const Instant now = Instant::fromMicrosSinceEpoch(testing::kTestStartMicros);
  // Job "a" is unticked as well, but the open tables win the caption. The second member is true
  // here because the text tells why cashing out is blocked.
  EXPECT_EQ(checklistCaption(facts, std::nullopt, now, kUtc), (ChecklistCaption{"Close the open tables to cash out.", true}));

  facts.blockers = AsyncValue<CashOutBlockers>::data({0, 0});
  EXPECT_EQ(checklistCaption(facts, std::nullopt, now, kUtc).text, "1 closing job left to tick.");
  // With both jobs ticked nothing blocks any more, although the unsaved earlier day and the
  // unreadable record are still in the facts: those rows inform without holding up the cash out.
  facts.ticks = AsyncValue<ClosingTicks>::data({"a", "b"});
  EXPECT_FALSE(checklistBlocked(facts));
  EXPECT_EQ(checklistCaption(facts, std::nullopt, now, kUtc).text, "Cash out ends the day and saves its sales.");
  // An empty list of changed days switches the caption to "All sales saved". Two hours before noon
  // is the same day and reads "today at 10:00 AM"; 24 hours before falls on Friday and is named by
  // its date.
  facts.exportStatus = RecordsExportStatus{now.minus(2h), {}};
  EXPECT_EQ(checklistCaption(facts, std::nullopt, now, kUtc).text, "All sales saved. Last saved today at 10:00 AM.");
  facts.exportStatus = RecordsExportStatus{now.minus(24h), {}};
  EXPECT_EQ(checklistCaption(facts, std::nullopt, now, kUtc).text, "All sales saved. Last saved Fri 7 Mar at 12:00 PM.");
  facts.exportStatus = RecordsExportStatus{};
  EXPECT_EQ(checklistCaption(facts, std::nullopt, now, kUtc).text, "All sales saved. Last saved never.");
  // Words given by the caller replace the computed caption and carry no blocked flag.
  EXPECT_EQ(checklistCaption(facts, QString("Own words"), now, kUtc), (ChecklistCaption{"Own words", false}));

  // Jobs unchecked: one row with Try Again, and the action stays enabled.
  facts.tasks = AsyncValue<ClosingTasksSnapshot>::error(std::make_exception_ptr(std::runtime_error("x")));
  const auto unchecked = checklistRows(facts);
  EXPECT_EQ(unchecked.back().label, "Closing jobs could not be checked.");
  // The row carries a retry action, so a failed load can be repeated from the list itself.
  EXPECT_EQ(unchecked.back().action, ChecklistAction::retryJobs);
  EXPECT_FALSE(checklistBlocked(facts));
  // Ticks unreadable: the rule refuses and says so.
  facts.tasks = AsyncValue<ClosingTasksSnapshot>::data({true, {}, false});
  // The job list is empty here, so there is nothing left to tick, and still the checklist blocks.
  // A failed read of the ticks counts differently from a failed read of the jobs, which let the
  // cash out go ahead above.
  facts.ticks = AsyncValue<ClosingTicks>::error(std::make_exception_ptr(std::runtime_error("x")));
  EXPECT_EQ(checklistRows(facts).back().label, "Couldn't load the closing checklist.");
  EXPECT_TRUE(checklistBlocked(facts));
  // The label follows the number of jobs: an empty list offers to add the first one, where the two
  // jobs earlier gave "Edit Jobs".
  EXPECT_EQ(checklistEditLabel(facts), "Add a Closing Job");
  // Blockers still loading.
  facts.blockers = AsyncValue<CashOutBlockers>::loading();
  // While the counts load, a waiting row stands first, where the open tables row would be, so the
  // user isn't told the tables are clear before that is known.
  EXPECT_EQ(checklistRows(facts)[0].label, "Checking the tables...");
  EXPECT_EQ(checklistRows(facts)[0].icon(), "hourglass");
}

// Four records give five rows. A paid takeout that wasn't collected needs two decisions, so it
// yields its own row with the void action and a second one, "Handed over?", to mark it collected.
TEST(DamagedRecords, DetailLinesAndActions) {
  UnreadableRecord collected{UnreadableRecordKind::takeout, "t1", "2025-03-08", "paid", std::string("collected")};
  collected.at = Instant::fromMicrosSinceEpoch(testing::kTestStartMicros);
  UnreadableRecord placed{UnreadableRecordKind::takeout, "t2", "2025-03-08", "paid", std::string("placed")};
  UnreadableRecord visit{UnreadableRecordKind::tableVisit, "v1", "2025-03-08", "open"};
  visit.tableId = "table_1";
  UnreadableRecord bill{UnreadableRecordKind::bill, "b1", "2025-03-08", "paid"};
  // The map turns a table id into the name shown, so "table_1" becomes "Table · Window".
  const auto rows = damagedRecordRows({collected, placed, visit, bill}, {{"table_1", "Window"}});
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0].title, "Takeout ticket");
  EXPECT_TRUE(rows[0].detail.startsWith("Paid \u00B7 Collected \u00B7 "));
  EXPECT_TRUE(rows[0].detail.endsWith(" \u00B7 Amount not known"));
  EXPECT_EQ(rows[0].actionLabel, "Void");
  EXPECT_EQ(rows[1].detail, "Paid \u00B7 Not collected \u00B7 Amount not known");
  EXPECT_EQ(rows[2].title, "Handed over?");
  EXPECT_EQ(rows[2].actionLabel, "Collected");
  EXPECT_EQ(rows[3].title, "Table \u00B7 Window");
  EXPECT_EQ(rows[3].detail, "Open");
  EXPECT_EQ(rows[3].actionLabel, "Close");
  EXPECT_EQ(rows[4].detail, "Paid \u00B7 Amount not known");
  // A damaged bill is listed for information: its empty label means the row offers no action.
  EXPECT_EQ(rows[4].actionLabel, "");
}

// ---- The screens with a sales file, their models and their renders ----

// The error the "Couldn't open sales records" screen is given.
enum class SalesError { none, setAside, setAsideTraining, plain };

// Gives the exception pointer a screen would receive. The two set-aside kinds differ in the flag
// that marks the training file, and none gives a null pointer. The return after the switch is for
// compilers that allow for enum values outside the named ones.
std::exception_ptr salesErrorOf(SalesError kind) {
  switch (kind) {
    case SalesError::none:
      return nullptr;
    case SalesError::setAside:
      return std::make_exception_ptr(
          SalesFileSetAsideException(false, "Your sales records couldn't be read, so they were set aside."));
    case SalesError::setAsideTraining:
      return std::make_exception_ptr(
          SalesFileSetAsideException(true, "Your training records couldn't be read, so they were set aside."));
    case SalesError::plain:
      return std::make_exception_ptr(std::runtime_error("database disk image is malformed"));
  }
  return nullptr;
}

// What a test varies about the till. Tests name just the fields they change with designated
// initialisers, which C++ requires in declaration order, so reordering the members breaks calls
// such as {.openDay = false, .uid = c.uid}.
struct Facts {
  AsyncValue<bool> training = AsyncValue<bool>::data(false);
  bool openDay = true;
  // Read just when openDay is true: without an open day no ticket is written, whatever this says.
  bool sales = true;
  std::string uid = "biz_1";  // the owner: a restaurant's id is its owner's uid
  SalesError salesError = SalesError::none;
};

// Real sales files with a provider container over them, in which sign-in, hours, floor, menu, jobs
// and exports are replaced by fixed values. Call start() before using container_. Models and
// windows hold on to that container, so they must be gone before start() is called again.
class ComplianceScreens : public ::testing::Test {
 protected:
  // The files are filled once; a second start only makes a new container over them.
  void start(Facts facts) {
    // The old container is disposed before a new one is built over the same files, so two sets of
    // providers aren't live on them together.
    if (container_) {
      container_->dispose();
      container_.reset();
    }
    if (filled_) {
      makeContainer(facts);
      return;
    }
    // From here on openDay and sales no longer have an effect for this test: a later start()
    // changes just what the overrides carry, such as the uid or the training mode.
    filled_ = true;
    if (facts.openDay) {
      EXPECT_TRUE(testing::outcomeOf(files_.repo->cashIn("2025-03-08", "Sam", "uid_sam")).ok());
      if (facts.sales) {
        // Two Fries at 3.10 and one Cola at 1.50 make a ticket of 7.70. The unequal quantities
        // matter: they give the top items list a definite order, with Fries first.
        OrderModel ticket = testing::takeoutTicket("order_1", {{"Fries", 2, 3.10}, {"Cola", 1, 1.50}});
        EXPECT_TRUE(testing::outcomeOf(files_.repo->writeTakeoutOrder(ticket)).ok());
      }
    } else {
      // Cashing in and out on 7 March leaves a history with a closed day and no open one, which
      // isn't the same as files that were never used.
      EXPECT_TRUE(testing::outcomeOf(files_.repo->cashIn("2025-03-07", "Sam", "uid_sam")).ok());
      EXPECT_TRUE(testing::outcomeOf(files_.repo->cashOut("2025-03-07", "Sam", "uid_sam")).ok());
    }
    files_.settle();
    makeContainer(facts);
  }
  // The real and the training repository both come from files_. start() writes through the real
  // one alone, so in training mode the screens don't see the day and ticket it filled in.
  void makeContainer(const Facts& facts) {
    ClosingTasksSnapshot jobs{true, {{"job_1", "Drain the fryer", 0}, {"job_2", "Mop the floor", 1}}, false};
    container_ = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
        files_.reportsHere(),
        testing::startedProcess(),
        currentBusinessIdProvider.overrideWithValue("biz_1"),
        realSalesRepositoryProvider.overrideWithValue(std::static_pointer_cast<SalesRepository>(files_.repo)),
        trainingSalesRepositoryProvider.overrideWithValue(std::static_pointer_cast<SalesRepository>(files_.trainingRepo)),
        quorvel::testing::trainingModeIs(facts.training),
        currentMemberProvider.overrideWithValue(testing::knownMember(true, "active")),
        currentUidProvider.overrideWithValue(TextReader([uid = facts.uid]() -> std::optional<std::string> {
          // An empty uid stands for being signed out, so a case can ask for it with a plain
          // string.
          if (uid.empty()) return std::nullopt;
          return uid;
        })),
        currentActorNameProvider.overrideWithValue(TextReader([] { return std::optional<std::string>("Sam"); })),
        newSalesFileStarterProvider.overrideWithValue(
            SalesFileStarter([this](const std::string& businessId, const std::string& actorName, bool training,
                                    const std::string& actorUid) {
              // Refusing comes before recording, so a failed start leaves starts_ unchanged and a
              // test can tell the two outcomes apart by its size.
              if (starterRefuses_) throw std::runtime_error("the disk is full");
              starts_.push_back(businessId + "|" + actorName + "|" + (training ? "training" : "real") + "|" + actorUid);
            })),
        businessCalendarProvider.overrideWithValue(std::optional<BusinessCalendar>(testing::utcCalendar())),
        wallClockZoneProvider.overrideWithValue(std::make_shared<const LocalWallClockZone>(QTimeZone::utc())),
        knownBusinessSettingsProvider.overrideWith([](Ref&) {
          BusinessSettings settings;
          settings.currencySymbol = "\u00A3";
          return AsyncValue<BusinessSettings>::data(settings);
        }),
        businessSettingsProvider.overrideWith([](Ref) { return Stream<MaybeBusinessSettings>::never(); }),
        floorTablesProvider.overrideWith([](Ref&) { return AsyncValue<std::vector<TableModel>>::data({}); }),
        openTablesOnFloorProvider.overrideWith([](Ref&) { return AsyncValue<int>::data(0); }),
        menuCountsProvider.overrideWith([](Ref&) { return AsyncValue<MenuCounts>::data({12, 1}); }),
        closingTasksProvider.overrideWith([jobs](Ref) { return Stream<ClosingTasksSnapshot>::value(jobs); }),
        closingTicksStoreProvider.overrideWith([this](Ref&) {
          // The ticks live in the fixture's map, not in the container, so they outlast a container
          // being replaced. An unknown key gives nullopt, which keeps "nothing stored" apart from
          // a stored empty list.
          return ClosingTicksStore{[this](const std::string& key) -> std::optional<std::vector<std::string>> {
                                     if (auto it = ticks_.find(key); it != ticks_.end()) return it->second;
                                     return std::nullopt;
                                   },
                                   [this](const std::string& key, const std::vector<std::string>& ids) { ticks_[key] = ids; },
                                   [this] {
                                     std::vector<std::string> keys;
                                     for (const auto& [k, v] : ticks_) keys.push_back(k);
                                     return keys;
                                   },
                                   [this](const std::string& key) { ticks_.erase(key); }};
        }),
        exportedFilesReaderProvider.overrideWithValue(ExportedFilesReader([] {
          ExportedFiles listing;
          listing.location = "/home/till/Documents/Quorvel Sales Data";
          // Four files dated 7 down to 4 March, one more than the records card lists, so the "+ 1
          // more in the folder" line shows up in both the model test and the pictures.
          for (int i = 0; i < 4; ++i)
            listing.files.push_back(ExportedFile{QString("2025-03-0%1-sales-3fa85c1d.csv").arg(7 - i),
                                                 "Quorvel Sales Data/2025/03 March", 2048,
                                                 QDateTime(QDate(2025, 3, 7 - i), QTime(23, 5), QTimeZone::utc())});
          return listing;
        })),
    });
  }
  ~ComplianceScreens() override {
    // The body of a destructor runs before the members are destroyed, so the providers are shut
    // down while the files and the map of ticks they reach through `this` still exist.
    if (container_) container_->dispose();
  }

  // Work in the files can post events, and handling those can start more work in the files. One
  // pass may therefore stop halfway, so the two are alternated five times.
  void settle() {
    for (int i = 0; i < 5; ++i) {
      files_.settle();
      QCoreApplication::processEvents();
    }
  }

  // Loads `body` in a themed window of the width and saves its picture.
  // `act`, when given, runs on the settled window before the picture.
  void render(const QString& name, const char* body, int width, SalesError salesError = SalesError::none,
              const std::function<void(QQuickWindow*)>& act = {}) {
    // Declared first so that it is destroyed last: the component and the window below both depend
    // on the engine.
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    // The width goes in first and the body last. QString::arg replaces the lowest numbered marker
    // left, so a percent sign with a digit inside the body isn't taken for the width.
    const QString source = QStringLiteral(
                               "import QtQuick\nimport QtQuick.Controls.Basic\nimport Quorvel.Kit\nimport Quorvel.Compliance\n"
                               "ApplicationWindow {\n id: win; width: %1; height: 720; visible: true; color: "
                               "AppTheme.pageBackground\n font: AppTheme.bodyFont\n %2\n AppToastLayer {}\n}\n")
                               .arg(width)
                               .arg(QString::fromUtf8(body));
    // The URL gives warnings and errors the shot's name to point at; the source itself comes from
    // memory.
    component.setData(source.toUtf8(), QUrl(QStringLiteral("file:///compliance/%1.qml").arg(name)));
    // Creation is split in two so that the container can be installed on the window before
    // completeCreate() runs the Component.onCompleted handlers. With a single create() those would
    // run without it.
    std::unique_ptr<QObject> root(component.beginCreate(engine.rootContext()));
    ASSERT_TRUE(root) << component.errorString().toStdString();
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    ASSERT_NE(window, nullptr);
    // The scope gets a function, not the pointer, so it asks for the fixture's current container
    // each time it is called.
    provider_scope::install(*window, [this] { return container_.get(); });
    component.completeCreate();
    if (salesError != SalesError::none) {
      // The screen makes its own model, so the error is handed over by finding that model in the
      // finished object tree. A screen without one fails here.
      auto* unavailable = root->findChild<RecordsUnavailableModel*>();
      ASSERT_NE(unavailable, nullptr);
      unavailable->setException(salesErrorOf(salesError));
    }
    // Six rounds of at least 50 ms give layout, delayed calls and opening dialogs about 300 ms
    // before the picture is taken.
    for (int i = 0; i < 6; ++i) {
      settle();
      QTest::qWait(50);
    }
    // A failed ASSERT inside `act` returns from that function alone, so the picture is still saved
    // and can show what went wrong.
    if (act) act(window);
    quorvel::testing::saveRenderShot(window, QStringLiteral("compliance_%1_%2.png").arg(name).arg(width));
    expectTakingsTilesInLine(window, name);
  }

  // Voids, Refunds and Discounts given: tiles side by side share their top and height, whether
  // or not a tile has a count line.
  static void expectTakingsTilesInLine(QQuickWindow* window, const QString& name) {
    // Positions are taken in scene coordinates because the tiles may have different parents. A
    // screen without visible tiles leaves the list empty, and the loops then check nothing.
    std::vector<QRectF> tiles;
    for (QQuickItem* item : testing::itemsNamed(window, QStringLiteral("takings-tile")))
      if (item->isVisible()) tiles.push_back(item->mapRectToScene(QRectF(0, 0, item->width(), item->height())));
    for (size_t i = 0; i < tiles.size(); ++i)
      for (size_t j = i + 1; j < tiles.size(); ++j) {
        const QRectF& a = tiles[i];
        const QRectF& b = tiles[j];
        // Tiles that don't overlap vertically belong to different rows and needn't match. For
        // example, one from 0 to 60 and another starting at 68 are skipped, as in the one-column
        // layout.
        if (a.bottom() <= b.top() || b.bottom() <= a.top()) continue;  // rows apart
        EXPECT_NEAR(a.top(), b.top(), 0.5) << name.toStdString();
        EXPECT_NEAR(a.height(), b.height(), 0.5) << name.toStdString();
      }
  }

  testing::SalesFiles files_;
  std::map<std::string, std::vector<std::string>> ticks_;
  bool filled_ = false;
  std::vector<std::string> starts_;  // "business|actor|mode|uid" of each new-records start
  bool starterRefuses_ = false;
  // Declared last, so it is destroyed before the files, ticks and starts that its overrides refer
  // to.
  std::unique_ptr<ProviderContainer> container_;
};

// Shows the pattern the model tests share: hand over the container, let pending work settle, then
// recompute so that the values read next reflect what has arrived.
TEST_F(ComplianceScreens, CashOutModelFollowsTheDay) {
  start({});
  CashOutScreenModel model;
  model.useContainer(container_.get());
  settle();
  model.recompute();
  EXPECT_EQ(model.mode(), CashOutScreenModel::Checklist);
  EXPECT_EQ(model.headerTitle(), "Cash out \u00B7 Sat 8 Mar");
  EXPECT_EQ(model.mainLabel(), "Cash Out Saturday");
  EXPECT_EQ(model.forcedNotice(), "");
  // The next opening has come: the forced notice names the day.
  files_.clock().advance(24h);
  // Moving the test clock doesn't by itself announce a new day, so the provider is told to look
  // again. Noon on Saturday plus 24 hours is noon on Sunday, past the 10:00 AM opening, while 8
  // March is still open in the files.
  container_->read(businessTodayProvider.notifier())->recheck();
  settle();
  model.recompute();
  EXPECT_EQ(model.forcedNotice(), "Sat 8 Mar wasn't cashed out. Cash out to start today.");
}

TEST_F(ComplianceScreens, EndOfDayModelSummary) {
  start({});
  EndOfDayModel model;
  model.useContainer(container_.get());
  settle();
  model.recompute();
  ASSERT_EQ(model.mode(), EndOfDayModel::OpenDay);
  // The rows checked below are filled from the day's summary, so the test stops here if that isn't
  // ready.
  ASSERT_EQ(model.summaryState(), 1);
  EXPECT_EQ(model.dayLabel(), "Today");
  EXPECT_EQ(model.orderCount(), "1");
  EXPECT_EQ(model.ordersSubtitle(), "Confirmed today");
  EXPECT_EQ(model.openTables(), "0");
  ASSERT_EQ(model.topItems()->rows().size(), 2u);
  EXPECT_EQ(model.topItems()->rows()[0].name, "Fries");
  EXPECT_EQ(model.topItems()->rows()[0].sold, "2 sold");
  ASSERT_EQ(model.snapshot()->rows().size(), 5u);
  // The 12 is the first of the two menu counts fixed in makeContainer().
  EXPECT_EQ(model.snapshot()->rows()[3], (SnapshotRow{"Menu Items", "12"}));
  ASSERT_EQ(model.recordFiles()->rows().size(), 3u);
  EXPECT_EQ(model.recordFiles()->rows()[0].name, "2025-03-07-sales-3fa85c1d.csv");
  EXPECT_EQ(model.recordsMore(), "+ 1 more in the folder");
  // From the closing on, the day is named.
  files_.clock().advance(11h);
  // Noon plus 11 hours is 11:00 PM, an hour after closing. The calendar date is still 8 March, so
  // it is the business hours, not midnight, that end "Today".
  container_->read(businessTodayProvider.notifier())->recheck();
  settle();
  model.recompute();
  EXPECT_EQ(model.dayLabel(), "Sat 8 Mar");
  EXPECT_EQ(model.ordersSubtitle(), "Confirmed on Sat 8 Mar");
}

// The editor's rows follow the working list by job: a move moves the row, a rename repaints it.
TEST_F(ComplianceScreens, ClosingJobsEditorEditsItsRowsInPlace) {
  start({});
  ClosingTasksEditorModel editor;
  editor.useContainer(container_.get());
  settle();
  editor.recompute();
  using Row = ClosingTaskEditRow;
  // The two flags follow from the position: whether a row can go up and whether it can go down.
  // The first row has false and true, the last one true and false, so a move has to update them on
  // both rows.
  EXPECT_EQ(editor.rows()->rows(),
            (std::vector<Row>{{"job_1", "Drain the fryer", false, true}, {"job_2", "Mop the floor", true, false}}));

  // Attached after the first fill, so it records the edits that follow and not the loading of the
  // list.
  testing::ListEdits edits(editor.rows());
  editor.moveDown(0);
  EXPECT_EQ(editor.rows()->rows(),
            (std::vector<Row>{{"job_2", "Mop the floor", false, true}, {"job_1", "Drain the fryer", true, false}}));
  // A move has to reach the view as a change of shape but not as a full reset, which would make
  // the view rebuild its rows.
  EXPECT_TRUE(edits.reshaped());
  EXPECT_FALSE(edits.shownAfresh());

  edits.clear();
  // Row 1 is job_1 now, because the move above swapped the two jobs.
  editor.rename(1, QStringLiteral("Clean the fryer"));
  EXPECT_EQ(editor.rows()->rows()[1].label, "Clean the fryer");
  EXPECT_FALSE(edits.reshaped());
  EXPECT_EQ(edits.changedRows(), (std::set<int>{1}));

  // Removing row 0 drops job_2 and leaves job_1 alone; adding then puts a job below it, which is
  // why its flags become false and true again. The new job's id isn't known in advance, so just
  // its label is compared.
  editor.remove(0);
  EXPECT_TRUE(editor.add(QStringLiteral("Lock up")));
  ASSERT_EQ(editor.rows()->rows().size(), 2u);
  EXPECT_EQ(editor.rows()->rows()[0], (Row{"job_1", "Clean the fryer", false, true}));
  EXPECT_EQ(editor.rows()->rows()[1].label, "Lock up");
}

// Ticking a job repaints that job's row and nothing else.
TEST_F(ComplianceScreens, TickingAJobChangesOnlyItsChecklistRow) {
  start({});
  ClosingChecklistModel checklist;
  checklist.useContainer(container_.get());
  settle();
  checklist.recompute();
  const auto& rows = checklist.rows()->rows();
  ASSERT_EQ(rows.size(), 5u);
  // Three other rows come before the jobs, so job_1 is row 3. Its key is asserted so that a change
  // in the rows above can't make the test tick something else.
  ASSERT_EQ(rows[3].key, "job:job_1");
  EXPECT_EQ(rows[3].icon(), "check_box_blank");

  testing::ListEdits edits(checklist.rows());
  checklist.toggleRow(3);
  // The tick goes into the store and comes back through the providers, so the row is read again
  // after settling and recomputing.
  settle();
  checklist.recompute();
  EXPECT_EQ(checklist.rows()->rows()[3].icon(), "check_box");
  EXPECT_FALSE(edits.reshaped());
  EXPECT_EQ(edits.changedRows(), (std::set<int>{3}));
}

// Searches the item and its descendants for an exact text. A hidden item ends the search of its
// branch. Don't pass an empty text: an item without a text property reads as empty and would
// match.
bool showsText(QQuickItem* item, const QString& text) {
  if (!item->isVisible()) return false;
  if (item->property("text").toString() == text) return true;
  const QList<QQuickItem*> children = item->childItems();
  return std::any_of(children.begin(), children.end(), [&](QQuickItem* child) { return showsText(child, text); });
}

// The export button's menu is the app's menu, and its tooltip steps aside while the menu is open.
TEST_F(ComplianceScreens, ExportMenuIsTheAppMenuWithoutItsTooltipOverIt) {
  start({});
  render(QStringLiteral("EndOfDayScreen_exportMenu"), "EndOfDayScreen { anchors.fill: parent }", 1280, SalesError::none,
         [](QQuickWindow* window) {
           // The closed day's view keeps its own records card, hidden while the day is open.
           QList<QQuickItem*> buttons = testing::itemsNamed(window, QStringLiteral("end-of-day-export-records"));
           buttons.removeIf([](QQuickItem* each) { return !each->isVisible(); });
           ASSERT_EQ(buttons.size(), 1);
           QQuickItem* button = buttons.front();
           // The records card sits below the day's figures: scroll it into view first.
           for (QQuickItem* up = button->parentItem(); up; up = up->parentItem()) {
             // Matched by class name because Flickable's C++ class isn't part of Qt's public API.
             // The loop stops at the nearest one around the button.
             if (!up->inherits("QQuickFlickable")) continue;
             auto* content = qvariant_cast<QQuickItem*>(up->property("contentItem"));
             // Scrolls so that the button's lower edge sits 24 above the bottom of the view. With
             // the edge at 1000, a view of 720 and content of 1100, the target is 304 and the
             // furthest reach 380, so 304 is used. Content shorter than the view gives a negative
             // reach, which is raised to 0 to keep the clamp's bounds in order.
             const qreal bottom = button->mapToItem(content, QPointF(0, button->height())).y();
             const qreal reach = up->property("contentHeight").toReal() - up->height();
             up->setProperty("contentY", std::clamp(bottom + 24 - up->height(), qreal(0), std::max(reach, qreal(0))));
             QTest::qWait(50);
             break;
           }
           // Tooltips are drawn in the window's overlay and not below the button, so the text
           // search has to start from the topmost item.
           QQuickItem* top = window->contentItem();
           while (top->parentItem()) top = top->parentItem();
           // Worked out after scrolling, since the button's place in the scene has just changed.
           const QPoint centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
           QTest::mouseMove(window, centre);
           // Kept as a result rather than asserted, because some platforms deliver no hover in
           // tests. The check at the end runs just when the tooltip was really seen.
           const bool tipShown = QTest::qWaitFor([&] { return showsText(top, "Sales records"); }, 2000);
           QTest::mouseClick(window, Qt::LeftButton, {}, centre);
           QObject* menu = nullptr;
           // A menu is a popup, not a visual item, so it is looked for among the button's QObject
           // children instead of its child items.
           for (QObject* each : button->findChildren<QObject*>())
             if (each->objectName() == QStringLiteral("end-of-day-export-menu")) menu = each;
           ASSERT_NE(menu, nullptr);
           ASSERT_TRUE(QTest::qWaitFor([&] { return menu->property("opened").toBool(); }, 2000));
           // The QML engine adds a generated suffix to the class name of a type written in QML, so
           // the start of the name is compared.
           EXPECT_TRUE(QString::fromLatin1(menu->metaObject()->className()).startsWith(QLatin1String("AppMenu")));
           QTest::qWait(100);
           // Where the platform delivers hover, the tooltip showed before the press: it is gone now.
           if (tipShown) {
             EXPECT_FALSE(showsText(top, "Sales records"));
           }
         });
}

TEST_F(ComplianceScreens, RecordsNoticeByViewer) {
  struct Case {
    const char* what;
    std::string uid;
    bool owner;
    QString waiting;
    std::int64_t acceptances;  // after two presses
  };
  const Case cases[] = {
      {"anyone else is told to wait and can't accept", "uid_sam", false,
       "Orders can't be taken until the owner accepts this notice on this device.", 0},
      {"signed out: nothing happens", "", true, "", 0},
      {"the owner accepts once however often pressed", "biz_1", true, "", 1},
  };
  // The cases share one set of files and their acceptances add up there, so the case that writes
  // one has to come after those that expect none.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    start({.openDay = false, .uid = c.uid});
    RecordsNoticeModel model;
    model.useContainer(container_.get());
    model.setOwner(c.owner);
    EXPECT_EQ(model.waitingLine(), c.waiting);
    EXPECT_EQ(model.paragraphs().size(), 4);
    EXPECT_NE(model.signOut(), nullptr);
    // Both presses are made before either task is run to its end, which is what puts the second
    // one inside the first one's busy time. The third press below comes after the first has
    // finished and must not add another row either.
    auto first = model.acceptNow();
    auto second = model.acceptNow();  // while the first is busy: ignored
    testing::runTask(std::move(first));
    testing::runTask(std::move(second));
    testing::runTask(model.acceptNow());
    settle();
    EXPECT_FALSE(model.busy());
    // Counted in the sales file itself, so the check doesn't rely on what the model says about its
    // own state.
    EXPECT_EQ(quorvel::testing::countRows(*files_.real, "SELECT COUNT(*) AS n FROM fiscal_events WHERE kind = 'acceptance'"),
              c.acceptances);
  }
}

TEST_F(ComplianceScreens, RecordsUnavailableByError) {
  struct Case {
    SalesError error;
    bool setAside;
    bool training;
    QString message;
    QString errorText;
  };
  const Case cases[] = {
      {SalesError::setAside, true, false, "Nothing was deleted. To keep taking orders, start new sales records.",
       "Your sales records couldn't be read, so they were set aside."},
      {SalesError::setAsideTraining, true, true, "Nothing was deleted. To keep taking orders, start new sales records.",
       "Your training records couldn't be read, so they were set aside."},
      {SalesError::plain, false, false, "Orders can't be taken. Try again.", "Couldn't read sales records."},
      {SalesError::none, false, false, "Orders can't be taken. Try again.", "Couldn't read sales records."},
  };
  // One start serves all the cases, as they differ just in the exception given to a new model.
  start({});
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.error));
    RecordsUnavailableModel model;
    model.useContainer(container_.get());
    // A null exception and an unrecognised one are expected to read the same. The raw "database
    // disk image is malformed" text must not reach the user, who gets the general message instead.
    model.setException(salesErrorOf(c.error));
    EXPECT_EQ(model.setAside(), c.setAside);
    EXPECT_EQ(model.training(), c.training);
    EXPECT_EQ(model.message(), c.message);
    EXPECT_EQ(model.errorText(), c.errorText);
    EXPECT_NE(model.signOut(), nullptr);
    // New records are offered just when the old file was set aside; with a plain error the advice
    // is to try again.
    EXPECT_EQ(model.startNew() != nullptr, c.setAside);
    // The error as QML hands it back.
    model.setError(model.error());
    // The error has to keep its exception type on the way out and back. If it came back as a
    // general error, setAside() would turn false and the offer to start new records would
    // disappear.
    EXPECT_EQ(model.setAside(), c.setAside);
  }
}

TEST_F(ComplianceScreens, StartingNewRecordsForTheFilesMode) {
  start({});
  ProviderContainer* c = container_.get();
  for (const bool training : {false, true}) {
    // The container is passed as a function, so the work can ask for it when it needs it and find
    // that it has gone, as the null case below does.
    EXPECT_TRUE(testing::runTask(startNewSalesRecordsWork([c] { return c; }, training, AppNotifier())));
  }
  EXPECT_EQ(starts_, (std::vector<std::string>{"biz_1|Sam|real|biz_1", "biz_1|Sam|training|biz_1"}));
  // A failed start is reported once and gives false; a gone container does nothing.
  testing::InstalledRecordingSink reports;
  starterRefuses_ = true;
  EXPECT_FALSE(testing::runTask(startNewSalesRecordsWork([c] { return c; }, false, AppNotifier())));
  // The sink was installed after the two successful starts, so this counts the failed one alone.
  // The next line makes sure the same failure wasn't reported a second time under the general
  // action's name.
  EXPECT_EQ(reports->contexts.count("start new sales records"), 1);
  EXPECT_FALSE(reports->contexts.contains("action failed: Couldn't start new sales records. Try again."));
  EXPECT_FALSE(testing::runTask(startNewSalesRecordsWork([] { return nullptr; }, false, AppNotifier())));
  // Still the two successful starts: neither the refused one nor the one without a container was
  // recorded.
  EXPECT_EQ(starts_.size(), 2u);
}

// One picture: the QML to load, the state of the till and the error to hand over. The name ends up
// in both the test's name and the picture's file name, so it has to be unique and made of letters,
// digits and underscores.
struct Shot {
  const char* name;
  const char* body;
  Facts facts;
  SalesError salesError = SalesError::none;
};

class ComplianceRenders : public ComplianceScreens, public ::testing::WithParamInterface<std::tuple<Shot, int>> {};

// The dialogs open through Qt.callLater, which puts the opening off until the window has been
// created and has its container. They take the window's contentItem as their parent because they
// don't fill the screen as the others do.
const Shot kShots[] = {
    {"CashOutScreen", "CashOutScreen { anchors.fill: parent }", {}},
    {"CashOutScreen_training", "CashOutScreen { anchors.fill: parent }", {.training = AsyncValue<bool>::data(true)}},
    {"CashOutScreen_noDay", "CashOutScreen { anchors.fill: parent }", {.openDay = false}},
    {"EndOfDayScreen", "EndOfDayScreen { anchors.fill: parent }", {}},
    {"EndOfDayScreen_noSales", "EndOfDayScreen { anchors.fill: parent }", {.sales = false}},
    {"EndOfDayScreen_noDay", "EndOfDayScreen { anchors.fill: parent }", {.openDay = false}},
    {"EndOfDayScreen_training", "EndOfDayScreen { anchors.fill: parent }", {.training = AsyncValue<bool>::data(true)}},
    {"DamagedRecordsDialog", "DamagedRecordsDialog { parent: win.contentItem; dayId: \"2025-03-08\"; Component.onCompleted: Qt.callLater(open) }", {}},
    {"ClosingTasksEditorDialog", "ClosingTasksEditorDialog { parent: win.contentItem; Component.onCompleted: Qt.callLater(open) }", {}},
    {"RecordsNoticeScreen_owner", "RecordsNoticeScreen { anchors.fill: parent; owner: true }", {}},
    {"RecordsNoticeScreen_staff", "RecordsNoticeScreen { anchors.fill: parent; owner: false }", {.uid = "uid_sam"}},
    {"RecordsUnavailableScreen_setAside", "RecordsUnavailableScreen { anchors.fill: parent }", {}, SalesError::setAside},
    {"RecordsUnavailableScreen_plain", "RecordsUnavailableScreen { anchors.fill: parent }", {}, SalesError::plain},
};

TEST_P(ComplianceRenders, WithoutWarnings) {
  const auto& [shot, width] = GetParam();
  start(shot.facts);
  render(QString::fromLatin1(shot.name), shot.body, width, shot.salesError);
}

// Thirteen shots at two widths make 26 tests. Each name joins shot and width, as in
// CashOutScreen_1280, so a failure can be matched with its picture,
// compliance_CashOutScreen_1280.png.
INSTANTIATE_TEST_SUITE_P(EveryScreen, ComplianceRenders,
                         ::testing::Combine(::testing::ValuesIn(kShots), ::testing::Values(1280, 400)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" + std::to_string(std::get<1>(info.param));
                         });

}  // namespace
}  // namespace quorvel

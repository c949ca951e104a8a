/*
 * Runs the menu import flow from its first online check to the marking of the draft, with scripted
 * answers in place of the person and the cloud. A test sets fields of FakeImport, calls run(),
 * then looks at the result, the toast and the recorded calls. steps() builds the callbacks handed
 * to MenuImportFlow::run; they read the fake's fields at the moment they are called and note
 * themselves in calls, so the order of steps can be compared as a plain list. Fields have to be
 * set before run(), though a scripted callback may also change the fake in the middle of a run, as
 * dropPage() does.
 */
#include "features/menu_import/presentation/menu_import_flow.h"

#include "core/data/firestore/offline_submit_exception.h"
#include "core/providers/completer.h"
#include "shared/widgets/app_notify.h"
#include "shared/widgets/recording_sink.h"
#include "support/run_task.h"

#include <QQuickItem>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using Context = QPointer<QQuickItem>;

// Two dishes under Mains, priced 13 and 4. Against the one-dish menu in FakeImport::lists, Fish
// Pie is already there at another price and Soup is new, so this one draft exercises both a price
// change and a new dish.
MenuImportDraft flowDraft() {
  MenuImportDraft draft;
  draft.categories = {{"Mains", true}};
  MenuImportItemDraft pie;
  pie.name = "Fish Pie";
  pie.category = "Mains";
  pie.basePrice = 13;
  MenuImportItemDraft soup = pie;
  soup.name = "Soup";
  soup.basePrice = 4;
  draft.items = {pie, soup};
  return draft;
}

MenuImportDraftHistoryEntry previousEntry() {
  return {.draftId = "draft_1", .createdAt = Instant::fromMicrosSinceEpoch(1), .draft = flowDraft()};
}

// Every step answers as a person and the cloud would on a good day; each test spoils one.
struct FakeImport {
  // Owned here so that dropPage() can destroy it during a run; the QPointer given to the flow then
  // turns null by itself.
  std::unique_ptr<QQuickItem> page = std::make_unique<QQuickItem>();
  // Belongs to the fake and not to the page, so a toast can still be shown and read once the page
  // is destroyed.
  ToastOverlay overlay;
  std::vector<std::string> calls;
  // Returning means online, throwing OfflineSubmitException means offline. It runs on every check,
  // so a test can also count the checks.
  std::function<void()> online = [] {};
  std::function<void()> menuWrite = [] {};
  AsyncValue<bool> training = AsyncValue<bool>::data(false);
  std::function<std::vector<MenuImportDraftHistoryEntry>()> history = [] {
    return std::vector<MenuImportDraftHistoryEntry>{previousEntry()};
  };
  bool introYes = true;
  // Reusing an earlier draft is the default route, so the parse step is not reached unless a test
  // chooses another one.
  std::optional<MenuImportStartAction> start = MenuImportStartAction::previous;
  std::function<std::optional<MenuImportPickedSource>()> picked = [] {
    return MenuImportPickedSource{MenuImportSourceType::pdf, {{"menu.pdf", QByteArray("%PDF"), "application/pdf", false}}};
  };
  std::vector<std::function<MenuImportBackendResult()>> parses;  // one per attempt
  // Taken in order, one for each time the flow asks whether to try again.
  std::vector<bool> retryAnswers;
  std::vector<QString> retryMessages;
  // The menu spells its dish "Fish pie" and the draft "Fish Pie", so matching has to ignore case.
  // The stored price of 12 against the draft's 13 gives one change, and Mains being there leaves
  // no category to create.
  MenuImportMenuLists lists{AsyncValue<SharedList<MenuItemModel>>::data(SharedList<MenuItemModel>(
                                {MenuItemModel{"d1", "Fish pie", "c1", 12, true, "", {}, {}}})),
                            AsyncValue<SharedList<MenuCategoryModel>>::data(
                                SharedList<MenuCategoryModel>({MenuCategoryModel{"c1", "Mains", 0, 0, {}}})),
                            AsyncValue<SharedList<MenuChoice>>::data(SharedList<MenuChoice>())};
  bool acceptChanges = true;
  bool reviewCancels = false;
  bool dropPageAtReview = false;
  MenuImportDraft reviewedDraft;
  std::vector<MenuImportPriceChange> offeredChanges;
  // Fixed counts, not worked out from the data passed in: the tests check that the flow hands on
  // what the write returned.
  std::function<MenuImportCounts()> write = [] { return MenuImportCounts{1, 0, 1, 1}; };
  std::vector<MenuPriceChange> written;
  // Kept apart from calls, so marking does not appear in the expected step lists and is checked on
  // its own.
  std::vector<std::string> marked;

  void dropPage() { page.reset(); }

  // The callbacks hold a plain pointer to this fake, so it has to outlive the run. Some steps,
  // such as trainingMode, history and menuLists, leave no entry in calls.
  MenuImportFlowSteps steps() {
    MenuImportFlowSteps s;
    s.ensureOnline = [this]() -> QCoro::Task<void> {
      calls.push_back("online");
      online();
      co_return;
    };
    s.requireMenuWrite = [this] { menuWrite(); };
    s.trainingMode = [this] { return training; };
    s.history = [this]() -> QCoro::Task<std::vector<MenuImportDraftHistoryEntry>> { co_return history(); };
    s.intro = [this](Context) -> QCoro::Task<bool> {
      calls.push_back("intro");
      co_return introYes;
    };
    s.chooseStart = [this](Context, bool hasHistory) -> QCoro::Task<std::optional<MenuImportStartAction>> {
      // The entry depends on hasHistory, so the call list shows whether earlier drafts were on
      // offer.
      calls.push_back(hasHistory ? "start with history" : "start");
      co_return start;
    };
    s.pickPrevious = [this](Context, std::vector<MenuImportDraftHistoryEntry> entries)
        -> QCoro::Task<std::optional<MenuImportDraftHistoryEntry>> {
      calls.push_back("previous");
      co_return entries.empty() ? std::nullopt : std::optional(entries[0]);
    };
    s.pickSource = [this](Context, std::optional<MenuImportSourceType>, bool camera)
        -> QCoro::Task<std::optional<MenuImportPickedSource>> {
      calls.push_back(camera ? "camera" : "files");
      co_return picked();
    };
    s.businessId = [] { return std::string("b1"); };
    s.parse = [this](MenuImportPickedSource, std::string, std::function<void(std::string)> onProgress)
        -> QCoro::Task<MenuImportBackendResult> {
      onProgress("Reading menu...");
      // Counted before this attempt is added: the first finds 0 earlier entries and uses
      // parses[0], the second finds 1 and uses parses[1]. at() throws if a test scripted too few.
      const std::size_t attempt = std::count(calls.begin(), calls.end(), "parse");
      calls.push_back("parse");
      co_return parses.at(attempt)();
    };
    // Only the opening is recorded; the shared text and the function pointer are left alone.
    s.openProgress = [this](Context, std::shared_ptr<QString>, std::function<void()>*) { calls.push_back("progress"); };
    s.closeProgress = [this](Context) { calls.push_back("close progress"); };
    s.askRetry = [this](Context, QString message) -> QCoro::Task<bool> {
      // Added first, so size() - 1 is the position of this question: the first message makes the
      // size 1 and picks answer 0.
      retryMessages.push_back(message);
      const bool again = retryAnswers.at(retryMessages.size() - 1);
      co_return again;
    };
    s.menuLists = [this] { return lists; };
    s.review = [this](Context, MenuImportDraft draft, std::vector<std::string>, std::vector<MenuImportPriceChange> changes)
        -> QCoro::Task<std::optional<MenuImportReview>> {
      calls.push_back("review");
      // Saved before a cancel or the loss of the page, so a test can see what was offered however
      // the review ends.
      reviewedDraft = draft;
      offeredChanges = changes;
      // The review still answers in full after the page is gone, so the flow has to notice the
      // null page itself.
      if (dropPageAtReview) dropPage();
      if (reviewCancels) co_return std::nullopt;
      co_return MenuImportReview{draft, acceptChanges ? changes : std::vector<MenuImportPriceChange>{}};
    };
    s.showPreparing = [this](Context) { calls.push_back("preparing"); };
    s.hidePreparing = [this](Context) { calls.push_back("hide preparing"); };
    s.importMenu = [this](MenuImportMappedData mapped, std::vector<MenuPriceChange> prices) -> QCoro::Task<MenuImportCounts> {
      // The number is how many mapped dishes reach the write. The default draft gives "write 1",
      // since only Soup is new.
      calls.push_back("write " + std::to_string(mapped.items.size()));
      written = prices;
      co_return write();
    };
    s.markImported = [this](std::string id) { marked.push_back(id); };
    s.overlayOf = [this](Context) { return &overlay; };
    return s;
  }

  std::optional<MenuImportResult> run() { return testing::runTask(MenuImportFlow::run(Context(page.get()), steps())); }
  QString toast() const { return overlay.text(); }
};

TEST(MenuImportFlow, APreviousImportIsMarkedComparedReviewedAndWritten) {
  FakeImport fake;
  const auto result = fake.run();
  ASSERT_TRUE(result);
  EXPECT_EQ(*result, (MenuImportResult{1, 0, 1, 1}));
  // A single online check and no parse or progress entry: the chosen draft has been read before,
  // so the flow goes straight to the review.
  EXPECT_EQ(fake.calls, (std::vector<std::string>{"online", "intro", "start with history", "previous", "review",
                                                  "preparing", "write 1", "hide preparing"}));
  // The menu's Fish pie is marked and left out, and its price change offered from the draft.
  EXPECT_FALSE(fake.reviewedDraft.items[0].included);
  EXPECT_EQ(fake.reviewedDraft.items[0].warnings, (std::vector<std::string>{"Already in your menu"}));
  // Mains is on the menu already, so it is dropped from the categories to create.
  EXPECT_TRUE(fake.reviewedDraft.categories.empty());
  // Left out as a new dish, Fish Pie still yields a price change: 12 on the menu and 13 in the
  // draft become a write of 13 to dish d1.
  ASSERT_EQ(fake.offeredChanges.size(), 1u);
  ASSERT_EQ(fake.written.size(), 1u);
  EXPECT_EQ(fake.written[0], (MenuPriceChange{13, "d1"}));
  EXPECT_EQ(fake.marked, std::vector<std::string>{"draft_1"});
  EXPECT_FALSE(fake.overlay.hasToast()) << "the caller shows the result";
}

// Each row spoils a fresh fake, and the run must then give no result, write nothing and mark
// nothing. An empty toast stands for a quiet end, used where the person backed out or the page is
// gone.
TEST(MenuImportFlow, EveryStopBeforeTheWriteShowsItsReasonOrNothing) {
  struct Case {
    const char* what;
    std::function<void(FakeImport&)> spoil;
    QString toast;
    // Compared only when a toast is expected; the quiet rows just fill it in.
    NotifyKind::Value kind;
  };
  const Case cases[] = {
      {"offline at the start", [](FakeImport& f) { f.online = [] { throw OfflineSubmitException(); }; },
       "No internet connection. Check your network and try again.", NotifyKind::Error},
      {"no menuWrite", [](FakeImport& f) { f.menuWrite = [] { throw FriendlyMessageException("You can't change the menu."); }; },
       "You can't change the menu.", NotifyKind::Error},
      {"training on", [](FakeImport& f) { f.training = AsyncValue<bool>::data(true); },
       "Leave training mode to edit the menu.", NotifyKind::Info},
      {"training loading", [](FakeImport& f) { f.training = AsyncValue<bool>::loading(); }, "Still loading. Try again.",
       NotifyKind::Error},
      {"intro declined", [](FakeImport& f) { f.introYes = false; }, "", NotifyKind::Info},
      {"source dismissed", [](FakeImport& f) { f.start = std::nullopt; }, "", NotifyKind::Info},
      {"nothing picked", [](FakeImport& f) { f.start = MenuImportStartAction::file; f.picked = [] { return std::nullopt; }; },
       "", NotifyKind::Info},
      {"picking fails", [](FakeImport& f) {
         f.start = MenuImportStartAction::camera;
         // A plain runtime_error has no words meant for the person, so the general message is
         // shown and the error is reported.
         f.picked = []() -> std::optional<MenuImportPickedSource> { throw std::runtime_error("camera broke"); };
       }, "Couldn't start the menu import. Try again.", NotifyKind::Error},
      {"menu failed", [](FakeImport& f) {
         // Dishes and categories stay loaded: one failed list is enough to stop the import.
         f.lists.choices = AsyncValue<SharedList<MenuChoice>>::error(std::make_exception_ptr(std::runtime_error("x")));
       }, "Couldn't load the menu. Try again.", NotifyKind::Error},
      {"menu loading", [](FakeImport& f) { f.lists.dishes = AsyncValue<SharedList<MenuItemModel>>::loading(); },
       "Still loading. Try again.", NotifyKind::Error},
      {"review cancelled", [](FakeImport& f) { f.reviewCancels = true; }, "", NotifyKind::Info},
      {"page gone during the review", [](FakeImport& f) { f.dropPageAtReview = true; }, "", NotifyKind::Info},
  };
  for (const Case& c : cases) {
    testing::InstalledRecordingSink reports;
    FakeImport fake;
    c.spoil(fake);
    EXPECT_FALSE(fake.run()) << c.what;
    EXPECT_EQ(fake.toast(), c.toast) << c.what;
    if (!c.toast.isEmpty()) EXPECT_EQ(fake.overlay.kind(), c.kind) << c.what;
    // Matched by its beginning, because the entry also carries the dish count.
    EXPECT_TRUE(std::none_of(fake.calls.begin(), fake.calls.end(), [](const std::string& call) { return call.starts_with("write"); }))
        << c.what;
    EXPECT_TRUE(fake.marked.empty()) << c.what;
    // Picking is the one row that reports; the others, the failed menu list among them, must leave
    // the sink empty.
    EXPECT_EQ(reports->contexts, std::string(c.what) == "picking fails" ? QStringList{"menu import pick"} : QStringList{})
        << c.what;
  }
}

// Losing the history must not stop the import: the flow still goes on to the choice of source.
TEST(MenuImportFlow, AFailedHistoryIsReportedAndOffersNoPreviousImports) {
  testing::InstalledRecordingSink reports;
  FakeImport fake;
  fake.history = []() -> std::vector<MenuImportDraftHistoryEntry> { throw std::runtime_error("history down"); };
  // Dismissing the choice ends the run there, which makes it the last call. Had the history
  // loaded, the entry would read "start with history".
  fake.start = std::nullopt;
  EXPECT_FALSE(fake.run());
  EXPECT_EQ(fake.calls.back(), "start");
  EXPECT_EQ(reports->contexts, QStringList{"menu import history"});
}

TEST(MenuImportFlow, ReadingRetriesOnlyWhenAsked) {
  const auto reply = [] { return MenuImportBackendResult{"draft_new", flowDraft()}; };
  const auto fails = []() -> MenuImportBackendResult { throw std::runtime_error("function crashed"); };
  {
    testing::InstalledRecordingSink reports;
    FakeImport fake;
    fake.start = MenuImportStartAction::file;
    fake.parses = {fails, reply};
    fake.retryAnswers = {true};
    ASSERT_TRUE(fake.run());
    EXPECT_EQ(fake.retryMessages, std::vector<QString>{QString("Menu import failed.")});
    // The id comes from the reader's reply and not from the history, which still holds draft_1.
    EXPECT_EQ(fake.marked, std::vector<std::string>{"draft_new"});
    EXPECT_EQ(reports->contexts, QStringList{"menu import parse"});
    // The progress panel is opened again for the second attempt.
    EXPECT_EQ(std::count(fake.calls.begin(), fake.calls.end(), "progress"), 2);
  }
  {
    // A friendly refusal shows its own words and is not reported; cancelling ends quietly.
    testing::InstalledRecordingSink reports;
    FakeImport fake;
    fake.start = MenuImportStartAction::file;
    fake.parses = {[]() -> MenuImportBackendResult { throw FriendlyMessageException("That PDF has no pages."); }};
    fake.retryAnswers = {false};
    EXPECT_FALSE(fake.run());
    EXPECT_EQ(fake.retryMessages, std::vector<QString>{QString("That PDF has no pages.")});
    EXPECT_TRUE(reports->contexts.isEmpty());
    EXPECT_FALSE(fake.overlay.hasToast());
  }
  {
    // "Try Again" while offline shows the offline toast and ends.
    FakeImport fake;
    fake.start = MenuImportStartAction::file;
    fake.parses = {fails};
    fake.retryAnswers = {true};
    int onlineChecks = 0;
    fake.online = [&onlineChecks] {
      // The first two checks pass and the third throws. It falls between the failed attempt and
      // the next one, which is why the parse count stays at 1.
      if (++onlineChecks == 3) throw OfflineSubmitException();
    };
    EXPECT_FALSE(fake.run());
    EXPECT_EQ(fake.toast(), "No internet connection. Check your network and try again.");
    EXPECT_EQ(std::count(fake.calls.begin(), fake.calls.end(), "parse"), 1);
  }
}

// Both failures share one sink. The friendly refusal is shown but not reported, so the single
// "menu import upload" comes from the runtime_error.
TEST(MenuImportFlow, AFailedWriteToastsEvenWithThePageGoneAndMarksNothing) {
  testing::InstalledRecordingSink reports;
  FakeImport fake;
  fake.write = [&fake]() -> MenuImportCounts {
    fake.dropPage();
    throw FriendlyMessageException("Soup: Price not read. Enter a price.");
  };
  EXPECT_FALSE(fake.run());
  EXPECT_EQ(fake.toast(), "Soup: Price not read. Enter a price.");
  EXPECT_EQ(fake.overlay.kind(), NotifyKind::Error);
  EXPECT_TRUE(fake.marked.empty());
  EXPECT_EQ(fake.calls.back(), "write 1") << "the preparing panel of a gone page is left alone";

  FakeImport unknown;
  unknown.write = []() -> MenuImportCounts { throw std::runtime_error("disk"); };
  EXPECT_FALSE(unknown.run());
  EXPECT_EQ(unknown.toast(), "Couldn't import the menu. Try again.");
  EXPECT_EQ(reports->contexts, QStringList{"menu import upload"});
}

// Once the write has landed, losing the page must not lose the outcome: the result is returned and
// the draft is marked.
TEST(MenuImportFlow, AWriteThatLandsAfterThePageWentStillGivesTheResult) {
  FakeImport fake;
  fake.write = [&fake] {
    fake.dropPage();
    // All counts are zero, which is what makes message() say that nothing was new.
    return MenuImportCounts{};
  };
  const auto result = fake.run();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->message(), "Nothing new to import.");
  EXPECT_EQ(fake.marked, std::vector<std::string>{"draft_1"});
}

}  // namespace
}  // namespace quorvel

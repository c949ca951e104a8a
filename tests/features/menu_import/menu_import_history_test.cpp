/*
 * Checks how kept import drafts are listed, pruned and marked, on an in-memory cloud. The fixture
 * signs up an owner and uses the account's id as the restaurant's id. Drafts are put straight into
 * the document store, while the repository under test works through the app's client and the
 * online writer. A fetch looks at the ten newest drafts and removes up to five beyond them; the
 * tests wait for that removal before they count what is left.
 */
#include "features/menu_import/data/menu_import_history_repository.h"
#include "features/menu_import/providers/menu_import_history_provider.h"

#include "core/data/business/business_scope.h"
#include "core/data/firebase/cloud_app_provider.h"
#include "core/data/firebase/cloud_backend.h"
#include "core/data/firebase/online_writer_provider.h"
#include "core/data/firestore/document_store.h"
#include "core/data/firestore/online_writer.h"
#include "core/providers/providers.h"
#include "shared/widgets/recording_sink.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using cloud::Value;
using cloud::ValueArray;
using cloud::ValueMap;

// In microseconds, so one minute is 60'000'000.
constexpr std::int64_t kDay0 = 1'760'000'000'000'000;

// Runs the event loop so that queued cloud work can go on, for about five seconds at most. It
// gives no error when time runs out, so the expectations after it have to check the outcome.
void spinHistoryUntil(const std::function<bool()>& until) {
  QElapsedTimer timer;
  timer.start();
  while (!until() && timer.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

ValueMap draftMap(int dishes) {
  ValueArray items;
  for (int i = 0; i < dishes; ++i) items.push_back(ValueMap{{"name", "Dish " + std::to_string(i)}, {"basePrice", 4.5}});
  return ValueMap{{"categories", ValueArray{ValueMap{{"name", "Mains"}}}}, {"items", items}};
}

// A kept draft made `n` minutes after the first.
ValueMap keptDraft(int n) {
  return ValueMap{{"createdAt", Instant::fromMicrosSinceEpoch(kDay0 + std::int64_t(n) * 60'000'000)},
                  {"draft", draftMap(n % 3 + 1)},
                  {"sourceType", "photo"},
                  {"sourceFileNames", ValueArray{"page 1.jpg"}}};
}

class MenuImportHistoryTest : public ::testing::Test {
 protected:
  // The order matters: the sign-up gives owner_, which the draft paths are built from, and the
  // repository needs the client and the writer.
  void SetUp() override {
    app_ = backend_->connectDevice();
    owner_ = testing::runTask(app_->auth()->createUserWithEmailAndPassword("owner@example.com", "correct horse battery")).uid;
    write("businesses/" + owner_, ValueMap{{"name", "Bistro"}});
    auto client = app_->firestore();
    // The callback reads online_ each time it is called, so a test can go offline after SetUp by
    // changing the field.
    writer_ = OnlineWriter::create(
        [this] { return Stream<ConnectionStatus>::value(online_ ? ConnectionStatus::online : ConnectionStatus::offline); },
        OnlineWriter::transactionsOf(client), OnlineWriter::serverChecksOf());
    repository_ = std::make_shared<MenuImportHistoryRepository>(owner_, client, writer_);
  }

  // Goes to the document store directly, past the online writer, so a test can store malformed
  // drafts.
  void write(const std::string& path, ValueMap data) {
    backend_->documents()->adminCommit(
        {cloud::WriteOperation{cloud::WriteOperation::Kind::set, cloud::ResourcePath::parse(path), std::move(data)}});
  }
  std::string draftPath(const std::string& id) const { return "businesses/" + owner_ + "/menuImportDrafts/" + id; }
  void keep(const std::string& id, ValueMap data) { write(draftPath(id), std::move(data)); }
  // Empty when nothing is stored under the id, which is how the tests see a removal.
  std::optional<ValueMap> stored(const std::string& id) const {
    return backend_->documents()->adminRead(cloud::ResourcePath::parse(draftPath(id))).data;
  }
  // d00 oldest .. d<n-1> newest.
  void keepDrafts(int n) {
    for (int i = 0; i < n; ++i) keep(idOf(i), keptDraft(i));
  }
  // Pads to two digits, 9 to d09 and 11 to d11, so below 100 the ids sort by age.
  static std::string idOf(int i) { return (i < 10 ? "d0" : "d") + std::to_string(i); }
  // Counts only the numbered drafts below n; those kept under other names are not in the total.
  int storedCount(int n) const {
    int count = 0;
    for (int i = 0; i < n; ++i) count += stored(idOf(i)).has_value();
    return count;
  }
  std::vector<std::string> idsOf(const std::vector<MenuImportDraftHistoryEntry>& entries) const {
    std::vector<std::string> ids;
    for (const auto& entry : entries) ids.push_back(entry.draftId);
    return ids;
  }

  std::shared_ptr<cloud::CloudBackend> backend_ = cloud::CloudBackend::inMemory();
  std::shared_ptr<cloud::CloudApp> app_;
  std::string owner_;
  bool online_ = true;
  std::shared_ptr<OnlineWriter> writer_;
  std::shared_ptr<MenuImportHistoryRepository> repository_;
};

TEST_F(MenuImportHistoryTest, ListsTheTenNewestAndPrunesTheNextFive) {
  testing::InstalledRecordingSink reports;
  // d11 to d02 fill the list, which leaves just d01 and d00 to prune, fewer than the limit of
  // five.
  keepDrafts(12);
  const auto entries = testing::runTask(repository_->fetchEntries());
  EXPECT_EQ(idsOf(entries), (std::vector<std::string>{"d11", "d10", "d09", "d08", "d07", "d06", "d05", "d04", "d03",
                                                      "d02"}));
  EXPECT_EQ(entries[0].createdAt, Instant::fromMicrosSinceEpoch(kDay0 + 11 * 60'000'000));
  EXPECT_EQ(entries[0].sourceFileNames, (std::vector<std::string>{"page 1.jpg"}));
  // Draft 11 was made with 11 % 3 + 1 = 3 dishes.
  EXPECT_EQ(entries[0].draft.items.size(), 3u);
  spinHistoryUntil([&] { return !stored("d00") && !stored("d01"); });
  EXPECT_EQ(storedCount(12), 10);
  EXPECT_TRUE(reports->contexts.isEmpty()) << reports->texts.join("; ").toStdString();
}

TEST_F(MenuImportHistoryTest, APruneReachesFiveAtATime) {
  keepDrafts(20);
  EXPECT_EQ(testing::runTask(repository_->fetchEntries()).size(), 10u);
  spinHistoryUntil([&] { return storedCount(20) == 15; });
  // d19 to d10 are listed and d09 to d05 removed. d04 to d00 stay, because one fetch prunes no
  // further than five past the list.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(stored(idOf(i)).has_value(), i < 5 || i >= 10) << idOf(i);
}

TEST_F(MenuImportHistoryTest, UnreadableDraftsAreLeftOutAndOnlyBadFieldsReported) {
  testing::InstalledRecordingSink reports;
  keepDrafts(8);
  ValueMap tooLarge = keptDraft(20);
  tooLarge.set("draftTooLarge", true);
  keep("big", tooLarge);
  ValueMap draftless = keptDraft(21);
  // Text where a map belongs leaves no draft to show, so the entry is skipped, without a report.
  draftless.set("draft", "gone");
  keep("none", draftless);
  ValueMap pdf = keptDraft(22);
  pdf.set("sourceType", "pdf");
  // The number among the names comes back as the text "7" and causes no report.
  pdf.set("sourceFileNames", ValueArray{"menu.pdf", Value(std::int64_t(7))});
  keep("pdf", pdf);
  ValueMap other = keptDraft(23);
  // An unknown type is read as photo, the same as a missing one in "bare" below.
  other.set("sourceType", "scan");
  keep("other", other);
  ValueMap bare = keptDraft(24);
  bare.erase("sourceType");
  bare.erase("sourceFileNames");
  keep("bare", bare);
  ValueMap textDate = keptDraft(25);
  // A date of the wrong type costs the whole entry and is reported, as are names that are not a
  // list.
  textDate.set("createdAt", "2026-01-01");
  keep("textDate", textDate);
  ValueMap namesText = keptDraft(26);
  namesText.set("sourceFileNames", "menu.pdf");
  keep("namesText", namesText);

  // Four of the ten newest are left out and older drafts do not take their places, so six come
  // back.
  const auto entries = testing::runTask(repository_->fetchEntries());
  // A text "createdAt" sorts above every time; the seven odd ones and d07..d05 are the ten newest,
  // d04..d00 the next five.
  EXPECT_EQ(idsOf(entries), (std::vector<std::string>{"bare", "other", "pdf", "d07", "d06", "d05"}));
  EXPECT_EQ(entries[0].sourceType, MenuImportSourceType::photo);
  EXPECT_TRUE(entries[0].sourceFileNames.empty());
  EXPECT_EQ(entries[1].sourceType, MenuImportSourceType::photo);
  EXPECT_EQ(entries[2].sourceType, MenuImportSourceType::pdf);
  EXPECT_EQ(entries[2].sourceFileNames, (std::vector<std::string>{"menu.pdf", "7"}));
  EXPECT_EQ(reports->contexts, (QStringList{"menu import history", "menu import history"}));
  EXPECT_TRUE(reports->texts[0].contains("createdAt")) << reports->texts[0].toStdString();
  EXPECT_TRUE(reports->texts[1].contains("sourceFileNames")) << reports->texts[1].toStdString();
  // Of the eight numbered drafts only d07 to d05 remain.
  spinHistoryUntil([&] { return storedCount(8) == 3; });
  EXPECT_TRUE(stored("big").has_value()) << "a too-large draft among the newest ten stays";
}

TEST_F(MenuImportHistoryTest, MarkingSetsTheStatusAndNeverFails) {
  testing::InstalledRecordingSink reports;
  keepDrafts(1);
  testing::runTask(repository_->markImported("d00"));
  const ValueMap marked = *stored("d00");
  EXPECT_EQ(marked.find("status")->asText(), "imported");
  EXPECT_TRUE(marked.find("importedAt")->isTimestamp());
  EXPECT_TRUE(marked.find("draft")->isMap()) << "other fields stay";
  EXPECT_TRUE(reports->contexts.isEmpty());

  // Marking a draft that is not there is reported but does not throw.
  testing::runTask(repository_->markImported("gone"));
  EXPECT_FALSE(stored("gone").has_value()) << "a missing draft is not made";
  EXPECT_EQ(reports->contexts, QStringList{"menu import mark imported"});
  online_ = false;
  testing::runTask(repository_->markImported("d00"));  // an expected refusal: swallowed, not reported
  // Still the one report from the missing draft.
  EXPECT_EQ(reports->contexts.size(), 1);
}

TEST_F(MenuImportHistoryTest, NoRestaurantReadsNothingAndTheProvidersFollowTheRestaurant) {
  keepDrafts(2);
  const auto none = std::make_shared<MenuImportHistoryRepository>("", app_->firestore(), writer_);
  EXPECT_TRUE(testing::runTask(none->fetchEntries()).empty());

  ProviderContainer container({cloudAppProvider.overrideWithValue(app_), currentBusinessIdProvider.overrideWithValue(owner_),
                               onlineWriterProvider.overrideWithValue(writer_)});
  // The subscription stays open during the wait and is closed before the container is disposed.
  auto listening = container.listen(menuImportHistoryProvider, [](const auto&) {}, true);
  spinHistoryUntil([&] { return container.read(menuImportHistoryProvider).hasValue(); });
  const auto history = container.read(menuImportHistoryProvider);
  // The wait may have timed out, so the test stops here before value() is read.
  ASSERT_TRUE(history.hasValue());
  EXPECT_EQ(idsOf(history.value()), (std::vector<std::string>{"d01", "d00"}));
  EXPECT_EQ(container.read(menuImportHistoryRepositoryProvider)->businessId(), owner_);
  listening.close();
  container.dispose();
}

}  // namespace
}  // namespace quorvel

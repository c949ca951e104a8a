/*
 * Tests the menu import from the function call to the stored draft. The fixture seeds one
 * restaurant with three staff members. Most tests then upload pages, call the function with a
 * chosen user's token and check the status, the error text, the history document and whether the
 * pages are still stored. Pages are uploaded before the call, because the request carries only
 * their storage paths. The last two tests go below the call: one stores an oversized draft
 * directly, the other reads a PDF drawn on the spot.
 */
#include "support/menu_test_page.h"
#include "support/run_task.h"
#include "support/test_storage.h"

#include "core/data/firebase/cloud_backend.h"
#include "core/data/firebase/parse_menu_import.h"
#include "core/data/firestore/document_store.h"
#include "core/data/firestore/plain_json.h"
#include "core/data/menu_reading/menu_import_pages.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QPainter>
#include <QPdfWriter>
#include <QTimer>

#include <time.h>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace quorvel::cloud {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// "import_" and 40 lower-case hex digits; the refusal cases show that upper-case digits or other
// letters are not accepted. The history document is stored under this id.
constexpr const char* kImportId = "import_0123456789abcdef0123456789abcdef01234567";

// The two switches are set apart from each other because a member needs both: the tests refuse an
// active member without menuWrite as well as an inactive one who has it.
ValueMap memberWith(const char* status, bool menuWrite) {
  return ValueMap{{"status", status}, {"permissions", ValueMap{{"menuWrite", menuWrite}}}};
}

// Members are initialised in the order they are declared, so backend has to stay ahead of the
// accounts made on it, and owner ahead of business.
struct ParseMenuImportTest : ::testing::Test {
  std::shared_ptr<CloudBackend> backend = quorvel::testing::testBackend();
  SignedInSession owner = backend->accounts()->createAccount("owner@example.com", "secret1");
  SignedInSession menuStaff = backend->accounts()->createAccount("menu@example.com", "secret1");
  SignedInSession plainStaff = backend->accounts()->createAccount("plain@example.com", "secret1");
  SignedInSession idleStaff = backend->accounts()->createAccount("idle@example.com", "secret1");
  SignedInSession stranger = backend->accounts()->createAccount("stranger@example.com", "secret1");
  // The restaurant's id is the owner's uid. The owner gets no member document in SetUp and is
  // served all the same, while the stranger, who has none either, is refused.
  std::string business = owner.account.uid;

  void SetUp() override {
    quorvel::testing::requireTestStorage();
    WriteList seed;
    // Only collects the writes; nothing reaches the storage until adminCommit takes the whole
    // list.
    const auto put = [&](const std::string& path, ValueMap data) {
      seed.push_back(WriteOperation{WriteOperation::Kind::set, ResourcePath::parse(path), std::move(data)});
    };
    put("businesses/" + business, ValueMap{{"name", "Golden"}});
    put("businesses/" + business + "/members/" + menuStaff.account.uid, memberWith("active", true));
    put("businesses/" + business + "/members/" + plainStaff.account.uid, memberWith("active", false));
    put("businesses/" + business + "/members/" + idleStaff.account.uid, memberWith("inactive", true));
    backend->documents()->adminCommit(seed);
  }

  std::string token(const SignedInSession& session) const {
    return backend->accounts()->issueIdToken(session.refreshToken);
  }
  // The index counts from 0 but the names count from 1: index 0 with "application/pdf" gives
  // "page_001.pdf". The name also depends on the type, so a page uploaded as JPEG is not found
  // under the PNG path.
  std::string pagePath(std::size_t index, const char* mimeType, const std::string& importId = kImportId) const {
    return menuImportPagePath(business, importId, menuImportPageName(index, mimeType));
  }
  // Uploads are made with the owner's uid, whichever member makes the call afterwards.
  void upload(const std::string& path, QByteArray bytes, const char* mimeType) {
    backend->uploads()->put(path, std::move(bytes), mimeType, {{"sourceType", "photo"}}, RequestAuth{business, "", true});
  }
  // The order of the files is the order of the pages: the request is refused when the first file
  // is named as the second page.
  json request(const char* sourceType, std::vector<std::pair<std::string, std::string>> files) const {
    json list = json::array();
    for (const auto& [path, mimeType] : files) list.push_back({{"storagePath", path}, {"mimeType", mimeType}});
    return {{"businessId", business}, {"importId", kImportId}, {"sourceType", sourceType}, {"files", list}};
  }

  struct Answer {
    int status = 0;
    json body;
  };
  // Wraps the data in the {"data": ...} envelope the function expects and waits for the answer.
  // waits is how long the caller is prepared to wait, and the reading has to stop within it. A
  // body that is not JSON makes json::parse throw, which fails the test.
  Answer call(const json& data, const std::string& bearer, std::chrono::milliseconds waits = 330s) {
    auto answering = backend->functions()->call(kParseMenuImportFunction,
                                                QByteArray::fromStdString(json{{"data", data}}.dump()), bearer, waits);
    const FunctionResponse response = quorvel::testing::runTask(std::move(answering));
    return {response.status, json::parse(response.body.toStdString())};
  }
  // Empty when the import has no history document, which is how the tests show that nothing was
  // stored.
  std::optional<ValueMap> history(const std::string& importId = kImportId) const {
    return backend->documents()
        ->adminRead(ResourcePath::parse("businesses/" + business + "/menuImportDrafts/" + importId))
        .data;
  }
};

TEST_F(ParseMenuImportTest, RefusesCallersAndRequestsItMayNotServe) {
  const std::string page = pagePath(0, "image/jpeg");
  upload(page, "jpeg bytes", "image/jpeg");
  const auto photo = request("photo", {{page, "image/jpeg"}});
  // Copies the valid photo request and replaces one top-level key, so that the rest of the request
  // stays as it was.
  const auto with = [&](const char* key, json value) {
    json changed = photo;
    changed[key] = std::move(value);
    return changed;
  };
  const std::string otherBusiness = stranger.account.uid;
  const std::string otherPath = menuImportPagePath(otherBusiness, kImportId, "page_001.jpg");
  backend->uploads()->put(otherPath, "theirs", "image/jpeg", {}, RequestAuth{otherBusiness, "", true});
  const std::string refusedText = kMenuWriteRefusalText;

  json nine = json::array();
  for (std::size_t at = 0; at < 9; ++at) nine.push_back({{"storagePath", pagePath(at, "image/jpeg")}, {"mimeType", "image/jpeg"}});

  // The expected status tells the kinds of refusal apart: 401 for a missing or forged token, 403
  // for a user without rights to this restaurant's menu, 400 for a request that is itself wrong. A
  // well-formed id of another restaurant is therefore 403, but an id containing a path is 400.
  const struct {
    const char* name;
    json data;
    std::string bearer;
    int status;
    std::string message;  // empty: any
  } cases[] = {
      {"no token", photo, "", 401, ""},
      {"forged token", photo, token(owner) + "x", 401, ""},
      {"stranger", photo, token(stranger), 403, refusedText},
      {"member without the menu switch", photo, token(plainStaff), 403, refusedText},
      {"member no longer active", photo, token(idleStaff), 403, refusedText},
      {"another restaurant's id", with("businessId", otherBusiness), token(owner), 403, refusedText},
      {"another restaurant's page", with("files", json::array({{{"storagePath", otherPath}, {"mimeType", "image/jpeg"}}})),
       token(owner), 400, ""},
      {"restaurant id with a path", with("businessId", business + "/../" + otherBusiness), token(owner), 400, ""},
      {"bad import id", with("importId", "import_XYZ"), token(owner), 400, ""},
      {"import id of upper-case hex", with("importId", "import_0123456789ABCDEF0123456789abcdef01234567"), token(owner), 400, ""},
      {"unknown source type", with("sourceType", "fax"), token(owner), 400, ""},
      {"page numbered out of order", with("files", json::array({{{"storagePath", pagePath(1, "image/jpeg")}, {"mimeType", "image/jpeg"}}})),
       token(owner), 400, ""},
      {"page of another type", with("files", json::array({{{"storagePath", page}, {"mimeType", "image/png"}}})), token(owner), 400, ""},
      {"a pdf named as a photo", with("files", json::array({{{"storagePath", page}, {"mimeType", "application/pdf"}}})),
       token(owner), 400, ""},
      {"missing page", request("photo", {{pagePath(0, "image/png"), "image/png"}}), token(owner), 400, ""},
      {"no pages", with("files", json::array()), token(owner), 400, ""},
      {"nine photos", with("files", nine), token(owner), 400, ""},
      {"two pdfs", request("pdf", {{pagePath(0, "application/pdf"), "application/pdf"},
                                   {pagePath(1, "application/pdf"), "application/pdf"}}),
       token(owner), 400, ""},
      {"data not an object", json::array(), token(owner), 400, ""},
  };
  for (const auto& c : cases) {
    // The checks in this loop do not stop it, so every case runs, and the trace names the one that
    // failed.
    SCOPED_TRACE(c.name);
    const auto answer = call(c.data, c.bearer);
    EXPECT_EQ(answer.status, c.status) << answer.body.dump();
    if (!c.message.empty()) {
      EXPECT_EQ(answer.body["error"]["message"], c.message);
    }
  }
  // None of the refused calls may have left a draft under the import id they share.
  EXPECT_FALSE(history());
  EXPECT_TRUE(backend->uploads()->file(page));  // a refused call reads and removes nothing
  EXPECT_TRUE(backend->uploads()->file(otherPath));
}

TEST_F(ParseMenuImportTest, RefusesPagesOverTheByteLimits) {
  const auto tooLarge = kMenuImportTooLargeText;
  // One byte over what a single page may hold.
  upload(pagePath(0, "image/jpeg"), QByteArray(kMenuPageByteLimit + 1, 'x'), "image/jpeg");
  auto answer = call(request("photo", {{pagePath(0, "image/jpeg"), "image/jpeg"}}), token(owner));
  EXPECT_EQ(answer.status, 400);
  EXPECT_EQ(answer.body["error"]["message"], tooLarge);

  // Three pages each under the page limit, together over the import's.
  std::vector<std::pair<std::string, std::string>> files;
  // The division rounds down and the extra byte more than makes up for it: with a limit of 10 each
  // page would be 10 / 3 + 1 = 4, together 12.
  for (std::size_t at = 0; at < 3; ++at) {
    upload(pagePath(at, "image/jpeg"), QByteArray(kMenuImportByteLimit / 3 + 1, 'x'), "image/jpeg");
    files.emplace_back(pagePath(at, "image/jpeg"), "image/jpeg");
  }
  answer = call(request("photo", files), token(owner));
  EXPECT_EQ(answer.status, 400);
  EXPECT_EQ(answer.body["error"]["message"], tooLarge);
  EXPECT_FALSE(history());
}

// A member with the menu switch: the draft comes back, is kept as the import's history document
// and the page is gone.
TEST_F(ParseMenuImportTest, ReadsAPdfKeepsItsHistoryAndRemovesThePage) {
  const std::string page = pagePath(0, "application/pdf");
  upload(page, quorvel::testing::printedMenuPdf(), "application/pdf");
  const auto answer = call(request("pdf", {{page, "application/pdf"}}), token(menuStaff));
  ASSERT_EQ(answer.status, 200) << answer.body.dump();
  const json& result = answer.body.at("result");
  EXPECT_EQ(result.at("draftId"), kImportId);
  // Every printed category must be found, while the items only have to reach a minimum number.
  EXPECT_EQ(result.at("draft").at("categories").size(), quorvel::testing::printedMenuCategories().size());
  EXPECT_GE(result.at("draft").at("items").size(), 40u);
  EXPECT_EQ(result.at("draft").at("presetGroups"), json::array());

  const auto stored = history();
  ASSERT_TRUE(stored);
  EXPECT_TRUE(stored->at("createdAt").isTimestamp());
  EXPECT_EQ(stored->at("sourceType"), Value("pdf"));
  EXPECT_EQ(stored->at("sourceFileNames"), Value(ValueArray{Value("page_001.pdf")}));
  // The history keeps the draft as document values, so it is turned into plain JSON before it is
  // compared with the answer.
  EXPECT_EQ(plainJsonOf(stored->at("draft")), result.at("draft"));
  EXPECT_FALSE(stored->contains("draftTooLarge"));
  EXPECT_FALSE(backend->uploads()->file(page));
}

// The CPU time this thread has used, in milliseconds.
qint64 threadCpuMs() {
  // This clock counts only the calling thread, so the function must be called on the thread being
  // measured. Seconds and nanoseconds are joined and the fraction dropped: 2 s and 345,678,901 ns
  // give 2345.
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

// The reading runs on a worker: the UI thread's timers keep firing while a photo is read, and
// between two of them the UI thread itself does little. What is measured is the UI thread's own
// CPU time between ticks, not the wall time: on a loaded machine (sanitizers, tests in parallel)
// the thread may simply wait for a core, which no code of ours can prevent. A UI thread that
// waited for the reading to finish would tick only once or twice, so the ticks are counted too.
TEST_F(ParseMenuImportTest, ReadsAPhotoOffTheUiThread) {
  const std::string page = pagePath(0, "image/png");
  upload(page, quorvel::testing::printedMenuPng(300), "image/png");
  qint64 cpuAtTick = threadCpuMs(), longestBusy = 0;
  int ticks = 0;
  QTimer ticker;
  ticker.setInterval(10);
  // Runs on this same thread while call waits for its answer, so the clock read here is the UI
  // thread's. Each tick measures the CPU time since the one before, and the longest stretch is
  // kept.
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    const qint64 now = threadCpuMs();
    longestBusy = std::max(longestBusy, now - cpuAtTick);
    cpuAtTick = now;
    ++ticks;
  });
  ticker.start();
  QElapsedTimer reading;
  reading.start();
  const auto answer = call(request("photo", {{page, "image/png"}}), token(owner));
  // Both bounds below depend on this wall time. A reading of 4000 ms allows 1000 ms of work
  // between two ticks and asks for 20 ticks; one of 1000 ms allows 250 ms and asks for 10.
  const qint64 readingMs = reading.elapsed();
  ticker.stop();
  // Counts the stretch after the last tick too; otherwise a long piece of work at the very end
  // would go unmeasured.
  longestBusy = std::max(longestBusy, threadCpuMs() - cpuAtTick);
  ASSERT_EQ(answer.status, 200) << answer.body.dump();
  EXPECT_GE(answer.body["result"]["draft"]["items"].size(), 36u);
  // Storing the read draft is the UI thread's own work and takes a while under the sanitizers on
  // PostgreSQL; a reading on the UI thread would hold it for nearly the whole reading.
  EXPECT_LE(longestBusy, std::max<qint64>(100, readingMs / 4)) << "over " << readingMs << " ms";
  // The photo takes seconds to read; ticks every 10 ms, a tenth of them even on a busy machine.
  EXPECT_GE(ticks, std::min<qint64>(readingMs / 100, 20)) << "over " << readingMs << " ms";
  EXPECT_FALSE(backend->uploads()->file(page));
}

TEST_F(ParseMenuImportTest, ASlowPageStopsAtTheDeadlineAndNothingIsStored) {
  const std::string page = pagePath(0, "image/png");
  upload(page, quorvel::testing::printedMenuPng(300), "image/png");
  // The caller waits 50 ms; the reading stops in time to say so.
  const auto answer = call(request("photo", {{page, "image/png"}}), token(owner), 50ms);
  EXPECT_EQ(answer.status, 504);
  EXPECT_EQ(answer.body["error"]["status"], "DEADLINE_EXCEEDED");
  EXPECT_EQ(answer.body["error"]["message"], kMenuTooSlowText);
  EXPECT_FALSE(history());
  // The page is removed although no draft was kept, unlike after a request that is refused before
  // any reading.
  EXPECT_FALSE(backend->uploads()->file(page));
}

TEST_F(ParseMenuImportTest, PagesWithoutTextAreRefusedWithTheReadersText) {
  const std::string page = pagePath(0, "application/pdf");
  // The path and the type agree, so the request itself is accepted and the refusal comes from
  // reading the bytes, which only begin like a PDF.
  upload(page, "%PDF-1.4\nnot really", "application/pdf");
  const auto answer = call(request("pdf", {{page, "application/pdf"}}), token(owner));
  EXPECT_EQ(answer.status, 400);
  EXPECT_EQ(answer.body["error"]["message"], kMenuPdfUnreadableText);
  EXPECT_FALSE(history());
}

TEST_F(ParseMenuImportTest, ADraftOverTheDocumentLimitIsMarkedTooLargeButStillAnswered) {
  // The job is filled in by hand and pages stays empty, because the draft is passed in ready-made
  // and nothing has to be read.
  MenuImportJob job{.businessId = business, .importId = kImportId, .sourceType = "photo",
                    .pagePaths = {pagePath(0, "image/jpeg")}, .pageNames = {"page_001.jpg"}, .pages = {}};
  upload(job.pagePaths[0], "jpeg", "image/jpeg");
  // Large enough to pass Firestore's limit of 1 MiB (1,048,576 bytes): 10,000 descriptions of 90
  // bytes make 900,000, the dish names add 88,890 and the field names 150,000, together 1,138,890.
  ValueArray items;
  for (int at = 0; at < 10'000; ++at)
    items.push_back(ValueMap{{"name", "Dish " + std::to_string(at)}, {"description", std::string(90, 'd')}});
  const ValueMap draft{{"categories", ValueArray{}}, {"items", items}};
  const json result = storeMenuImportDraft(*backend->documents(), *backend->uploads(), job, draft);
  // The caller still gets the whole draft; only the history document goes without it and carries
  // the draftTooLarge mark instead.
  EXPECT_EQ(result.at("draft").at("items").size(), 10'000u);
  const auto stored = history();
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->at("draftTooLarge"), Value(true));
  EXPECT_FALSE(stored->contains("draft"));
  EXPECT_EQ(stored->at("sourceFileNames"), Value(ValueArray{Value("page_001.jpg")}));
  EXPECT_FALSE(backend->uploads()->file(job.pagePaths[0]));
}

// Pages with words that make no dish at all (a letter, a notice) are refused as a page
// without words is, not answered with an empty draft.
TEST(ReadMenuImportDraft, PagesWithoutADishAreRefused) {
  QByteArray pdf;
  {
    // The inner scope matters: painter, writer and buffer are destroyed in reverse order at its
    // end, which finishes the PDF, so the bytes are complete before they are read.
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // At 72 dots per inch one unit is one point, so the two lines stand 20 points apart in
    // 10-point type.
    writer.setResolution(72);
    QPainter painter(&writer);
    painter.setFont(QFont("DejaVu Sans", 10));
    painter.drawText(QPointF(40, 60), "Dear guests, thank you for dining with us this evening");
    painter.drawText(QPointF(40, 80), "We look forward to seeing you again soon");
  }
  // Reading has to throw: ADD_FAILURE is reached only if it returns, and an exception of another
  // type leaves the test and fails it. The 60-second deadline leaves ample time, so the refusal
  // comes from the page's words and not from the clock.
  try {
    readMenuImportDraft({MenuPageFile{pdf, "application/pdf"}}, std::chrono::steady_clock::now() + 60s);
    ADD_FAILURE() << "read";
  } catch (const FunctionRefusal& refusal) {
    EXPECT_EQ(refusal.status, 400);
    EXPECT_EQ(refusal.message, kMenuNoTextText);
  }
}

}  // namespace
}  // namespace quorvel::cloud

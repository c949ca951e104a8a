/*
 * Checks the way from picked menu pages to a draft: naming the import and its pages, building the
 * request, reading the reply, and then the whole run. The static helpers of MenuImportBackendApi
 * are tested on plain values first, because parse depends on the upload paths and the request
 * agreeing. The last two tests run parse against a test backend, with an endpoint in between that
 * counts function calls. There the owner's account must be created first, since its uid serves as
 * the restaurant's id in the storage and document paths.
 */
#include "core/data/firebase/cloud_backend.h"
#include "core/data/firebase/cloud_functions.h"
#include "core/errors/error_types.h"
#include "core/errors/exceptions.h"
#include "features/menu_import/services/menu_import_backend_api.h"
#include "support/menu_test_page.h"
#include "support/run_task.h"
#include "support/test_storage.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace quorvel {
namespace {

// Pages made here share one file name, so tests tell them apart by bytes and type. The bytes end
// at the first null character, which suits the short texts used here.
MenuImportPickedFile page(const char* bytes, const char* mimeType = "image/jpeg") {
  return {.name = "p.jpg", .bytes = QByteArray(bytes), .mimeType = mimeType, .optimized = false};
}

MenuImportPickedSource photos(std::vector<MenuImportPickedFile> files) {
  return {.sourceType = MenuImportSourceType::photo, .files = std::move(files)};
}

// The ids are written out in full, so a change in how they are derived fails here even if the new
// ids are still distinct. A source without pages gets an id too.
TEST(MenuImportBackendNames, ImportIdsFromKnownBytes) {
  const struct {
    const char* name;
    MenuImportPickedSource source;
    std::string id;
  } cases[] = {
      {"two photos", photos({page("page one"), page("page two")}), "import_4e1596d352a1ce97f530c0ea0ebd8c9e6480bb62"},
      {"one pdf", {.sourceType = MenuImportSourceType::pdf, .files = {page("page one", "application/pdf")}},
       "import_b26dcd4868074b4edde97a3f3085592a04e4bc22"},
      {"no pages", photos({}), "import_a854b9022aa12f9a8c2454b131bd8dc9cd13ed03"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MenuImportBackendApi::importIdFor("biz1", c.source), c.id);
  }
  // Order, restaurant and type all count.
  const auto id = MenuImportBackendApi::importIdFor("biz1", photos({page("page one"), page("page two")}));
  // Same bytes in the other order: the id depends on the sequence of the pages and not just on
  // which pages there are.
  EXPECT_NE(MenuImportBackendApi::importIdFor("biz1", photos({page("page two"), page("page one")})), id);
  EXPECT_NE(MenuImportBackendApi::importIdFor("biz2", photos({page("page one"), page("page two")})), id);
}

// The index counts from 0 and the name from 1, padded to three digits: 9 gives page_010, and 999
// simply grows to page_1000. The type is matched without regard to case, and an unknown or empty
// one ends in .jpg.
TEST(MenuImportBackendNames, PageNamesByNumberAndType) {
  const struct {
    std::size_t index;
    const char* mimeType;
    const char* name;
  } cases[] = {
      {0, "image/jpeg", "page_001.jpg"},   {1, "application/pdf", "page_002.pdf"}, {9, "image/png", "page_010.png"},
      {98, "IMAGE/WEBP", "page_099.webp"}, {2, "image/heic", "page_003.heic"},   {3, "image/heif", "page_004.heif"},
      {4, "image/gif", "page_005.jpg"},    {5, "", "page_006.jpg"},              {999, "image/jpeg", "page_1000.jpg"},
  };
  for (const auto& c : cases) EXPECT_EQ(MenuImportBackendApi::uploadFileName(c.index, c.mimeType), c.name) << c.mimeType;
  EXPECT_EQ(MenuImportBackendApi::uploadFileNames(photos({page("a"), page("b", "image/png")})),
            (std::vector<std::string>{"page_001.jpg", "page_002.png"}));
}

// The position is shown only when there are several photos and is counted from 1, so index 1 of
// three reads "2 of 3". A single photo or a PDF gets a text without numbers.
TEST(MenuImportBackendNames, ProgressTexts) {
  const auto pdf = MenuImportPickedSource{.sourceType = MenuImportSourceType::pdf, .files = {page("x", "application/pdf")}};
  EXPECT_EQ(MenuImportBackendApi::uploadProgressText(pdf, 0), "Uploading PDF...");
  EXPECT_EQ(MenuImportBackendApi::uploadProgressText(photos({page("a")}), 0), "Uploading photo...");
  EXPECT_EQ(MenuImportBackendApi::uploadProgressText(photos({page("a"), page("b"), page("c")}), 1), "Uploading photo 2 of 3...");
}

// The type "Image/PNG" picks the .png ending in the path but is sent as it was given. The order of
// keys does not matter to this comparison, while the order of the files does.
TEST(MenuImportBackendRequest, NamesEveryPageInOrderWithItsTypeUnchanged) {
  const auto source = photos({page("a"), page("b", "Image/PNG")});
  const auto request = MenuImportBackendApi::requestOf("biz1", "import_abc", source);
  EXPECT_EQ(request, nlohmann::json::parse(R"({
    "businessId": "biz1", "importId": "import_abc", "sourceType": "photo",
    "files": [
      {"storagePath": "businesses/biz1/menu-import-temp/import_abc/page_001.jpg", "mimeType": "image/jpeg"},
      {"storagePath": "businesses/biz1/menu-import-temp/import_abc/page_002.png", "mimeType": "Image/PNG"}
    ]})"));
}

// Letters, digits, hyphens and underscores are accepted. An id that is empty or has a slash, dots
// or a space is passed over in favour of the import's own id, and the draft is still read.
TEST(MenuImportBackendReply, DraftIdOnlyAsOnePlainSegment) {
  const struct {
    const char* reply;
    std::string draftId;
  } cases[] = {
      {R"({"draft": {}})", "import_x"},
      {R"({"draftId": "import_y", "draft": {}})", "import_y"},
      {R"({"draftId": "A-b_9", "draft": {}})", "A-b_9"},
      {R"({"draftId": "../../users/u1", "draft": {}})", "import_x"},
      {R"({"draftId": "a/b", "draft": {}})", "import_x"},
      {R"({"draftId": "", "draft": {}})", "import_x"},
      {R"({"draftId": "a b", "draft": {}})", "import_x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    const auto result = MenuImportBackendApi::resultOf(nlohmann::json::parse(c.reply), "import_x");
    EXPECT_EQ(result.draftId, c.draftId);
    EXPECT_EQ(result.draft, MenuImportDraft{});
  }
  // The longest id accepted has 128 characters. With 129 the result falls back to the import id,
  // here "i".
  EXPECT_EQ(MenuImportBackendApi::resultOf({{"draftId", std::string(128, 'a')}, {"draft", nlohmann::json::object()}}, "i").draftId,
            std::string(128, 'a'));
  EXPECT_EQ(MenuImportBackendApi::resultOf({{"draftId", std::string(129, 'a')}, {"draft", nlohmann::json::object()}}, "i").draftId, "i");
}

// The reply's optionGroups arrive as the item's choices, and the whole number 12 is read as the
// price 12.0. The size must be asked because it is both required and has a minimum of 1.
TEST(MenuImportBackendReply, ReadsTheDraftAndRefusesAReplyWithout) {
  const auto result = MenuImportBackendApi::resultOf(nlohmann::json::parse(R"({"draft": {
      "categories": [{"name": "Mains"}],
      "items": [{"name": "Pie", "category": "Mains", "basePrice": 12, "optionGroups": [
          {"name": "Size", "required": true, "minSelections": 1, "options": [{"name": "Large", "priceDelta": 1.5}]}]}],
      "warnings": ["Only the first 30 pages were read."]}})"), "import_x");
  ASSERT_EQ(result.draft.items.size(), 1u);
  EXPECT_EQ(result.draft.items[0].basePrice, 12.0);
  EXPECT_TRUE(result.draft.items[0].choices.at(0).mustAsk);
  EXPECT_EQ(result.draft.items[0].choices.at(0).answers.at(0).priceDelta, 1.5);
  EXPECT_EQ(result.draft.warnings, std::vector<std::string>{"Only the first 30 pages were read."});

  // The draft has to be an object, and so does the reply. An id that is not text is refused here,
  // unlike an unsuitable text id, which is merely replaced.
  for (const char* reply : {R"({})", R"({"draft": []})", R"({"draft": "x"})", R"({"draftId": 7, "draft": {}})", R"([])"}) {
    SCOPED_TRACE(reply);
    EXPECT_THROW(MenuImportBackendApi::resultOf(nlohmann::json::parse(reply), "import_x"), FormatException);
  }
}

// Counts the calls that reach the functions.
class CountingEndpoint final : public cloud::FunctionEndpoint {
 public:
  explicit CountingEndpoint(std::shared_ptr<cloud::FunctionEndpoint> inner) : inner_(std::move(inner)) {}
  QCoro::Task<cloud::FunctionResponse> post(std::string functionName, QByteArray jsonBody, std::string bearerToken,
                                            std::chrono::milliseconds timeout) override {
    // Counted before the call is passed on, so a call that later fails is counted as well.
    ++calls;
    // Arguments and timeout go on unchanged, so the inner endpoint gives the answer.
    return inner_->post(std::move(functionName), std::move(jsonBody), std::move(bearerToken), timeout);
  }
  int calls = 0;

 private:
  std::shared_ptr<cloud::FunctionEndpoint> inner_;
};

// The members are initialised in the order they are declared, and each of the first three needs
// the one before it: the till connects to the backend and the endpoint wraps the till's functions.
// Reordering them would use a member that is not set yet.
struct MenuImportOnTheEngine : ::testing::Test {
  std::shared_ptr<cloud::CloudBackend> backend = testing::testBackend();
  std::shared_ptr<cloud::CloudApp> till = backend->connectDevice();
  std::shared_ptr<CountingEndpoint> endpoint = std::make_shared<CountingEndpoint>(till->functions());
  std::string business;

  void SetUp() override {
    testing::requireTestStorage();
    // Created through the till's own auth, which is also where api() takes the tokens for its
    // function calls.
    business = testing::runTask(till->auth()->createUserWithEmailAndPassword("owner@example.com", "secret1")).uid;
  }
  // The restaurant's id is a parameter while the account stays that of SetUp, so a test can act on
  // a restaurant the account does not own.
  MenuImportBackendApi api(const std::string& businessId) const {
    return MenuImportBackendApi(till->storage(), CloudFunctions::create(endpoint, CloudFunctions::tokensOf(till->auth())),
                                businessId);
  }
};

// Pages uploaded, the function called on this till's own engine, the draft read back.
TEST_F(MenuImportOnTheEngine, UploadsThePdfAndReadsTheDraftTheEngineAnswers) {
  const MenuImportPickedSource source{
      .sourceType = MenuImportSourceType::pdf,
      .files = {{.name = "menu.pdf", .bytes = testing::printedMenuPdf(), .mimeType = "application/pdf", .optimized = false}}};
  std::vector<std::string> progress;
  const auto result =
      testing::runTask(api(business).parse(source, [&](std::string text) { progress.push_back(std::move(text)); }));
  // Worked out again from the same source, to show that the id in the result is the one derived
  // from the pages.
  const std::string importId = MenuImportBackendApi::importIdFor(business, source);
  EXPECT_EQ(result.draftId, importId);
  // Categories must match in number, while dishes have only a lower limit, so a few extra lines
  // read as dishes do not fail the test.
  EXPECT_EQ(result.draft.categories.size(), testing::printedMenuCategories().size());
  EXPECT_GE(result.draft.items.size(), testing::printedMenuDishes().size());
  // The texts are compared as a whole list, so their order counts and so does the repeated reading
  // message.
  EXPECT_EQ(progress, (std::vector<std::string>{"Preparing files...", "Uploading PDF...", "Reading menu...", "Reading menu..."}));
  // Read from the backend directly: the draft must be stored under the restaurant as well as
  // returned.
  EXPECT_TRUE(backend->documents()
                  ->adminRead(cloud::ResourcePath::parse("businesses/" + business + "/menuImportDrafts/" + importId))
                  .data);
  // The uploaded page is temporary and must be gone once the run has ended.
  EXPECT_FALSE(backend->uploads()->file(MenuImportBackendApi::storagePath(business, importId, "page_001.pdf")));
  EXPECT_EQ(endpoint->calls, 1);
}

// An upload the cloud refuses (another restaurant's folder) ends the run before any call.
TEST_F(MenuImportOnTheEngine, AFailedUploadEndsTheRunBeforeTheCall) {
  const MenuImportPickedSource source{
      .sourceType = MenuImportSourceType::photo,
      .files = {{.name = "a.jpg", .bytes = "jpeg", .mimeType = "image/jpeg", .optimized = false}}};
  // Caught by hand, because the code of the error is checked as well as its type.
  try {
    testing::runTask(api("someone-else").parse(source, [](std::string) {}));
    // Reached only if parse returns without throwing, which would otherwise pass unnoticed.
    ADD_FAILURE() << "parsed";
  } catch (const CloudException& error) {
    EXPECT_EQ(error.code(), "permission-denied");
  }
  EXPECT_EQ(endpoint->calls, 0);
}

}  // namespace
}  // namespace quorvel

/*
 * Turns uploaded menu pages into a draft. parseMenuImport checks the request, reads the pages on a
 * worker thread, then stores the draft and answers with it. Refusals are thrown as FunctionRefusal
 * by the helpers and become an answer in parseMenuImport. Pages stay in the upload store when the
 * request check refuses, and are removed once the reading is refused or the draft is committed.
 */
#include "core/data/firebase/parse_menu_import.h"

#include "core/data/firebase/file_storage.h"
#include "core/data/firestore/document_store.h"
#include "core/data/firestore/json_bytes.h"
#include "core/data/firestore/plain_json.h"
#include "core/data/menu_reading/menu_import_pages.h"
#include "core/data/menu_reading/menu_text_parser.h"
#include "core/reporting/error_reporter.h"

#include <QCoroFuture>
#include <QtConcurrent>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <optional>
#include <variant>

namespace quorvel::cloud {
namespace {

// A missing key and a value that isn't text both give an empty string, which the callers' checks
// then refuse.
std::string importTextField(const nlohmann::json& data, const char* key) {
  const auto found = data.find(key);
  if (found == data.end() || !found->is_string()) return {};
  return found->get<std::string>();
}

std::string lowerMime(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return text;
}

// The owner (whose uid is the restaurant's id), or an active member with the menu switch on.
bool mayImportMenu(const DocumentStore& documents, const RequestAuth& caller, const std::string& businessId) {
  // Comes first, so a caller without a uid can neither match an id nor be looked up as a member.
  if (caller.uid.empty()) return false;
  if (caller.uid == businessId) return true;
  const auto member =
      documents.adminRead(ResourcePath().child("businesses").child(businessId).child("members").child(caller.uid)).data;
  if (!member) return false;
  const Value* status = member->find("status");
  if (!status || !status->isText() || status->asText() != "active") return false;
  const Value* permissions = member->find("permissions");
  // Permissions that are missing or not a map count as no permission, and only a real boolean true
  // passes: the text "true" doesn't.
  const Value* menuWrite = permissions && permissions->isMap() ? permissions->asMap().find("menuWrite") : nullptr;
  return menuWrite && menuWrite->isBool() && menuWrite->asBool();
}

// What the worker hands back: the draft, or the refusal staff see.
using MenuImportReading = std::variant<ValueMap, FunctionRefusal>;

// Hands failures back as values, so none of these exceptions has to cross the QFuture.
// FunctionRefusal needs its own catch because it doesn't derive from std::exception. For other
// errors the detail goes to the device log, and the caller sees only INTERNAL.
MenuImportReading readOnWorker(const std::vector<MenuPageFile>& pages, std::chrono::steady_clock::time_point deadline) {
  try {
    return readMenuImportDraft(pages, deadline);
  } catch (const FunctionRefusal& refusal) {
    return refusal;
  } catch (const std::exception& error) {
    ErrorReporter::deviceLog(QStringLiteral("parseMenuImport: the reading failed: %1").arg(QString::fromUtf8(error.what())));
    return FunctionRefusal{500, "INTERNAL", "INTERNAL"};
  }
}

void removeMenuImportPages(UploadStore& uploads, const MenuImportJob& job) {
  for (const auto& path : job.pagePaths) uploads.remove(path);
}

}  // namespace

// Checks in a fixed order: the restaurant id is validated before it goes into a document path, and
// the caller's right is settled before anything about the import or its uploads is revealed. The
// first failure throws, so a returned job has a path, name and bytes for each page, in the same
// order.
MenuImportJob checkMenuImportRequest(const DocumentStore& documents, const UploadStore& uploads,
                                     const RequestAuth& caller, const nlohmann::json& data) {
  if (!data.is_object()) throw FunctionRefusal::invalidArgument("The request must be an object.");
  MenuImportJob job;
  job.businessId = importTextField(data, "businessId");
  if (!isValidSegment(job.businessId)) throw FunctionRefusal::invalidArgument("The restaurant id is missing or not valid.");
  if (!mayImportMenu(documents, caller, job.businessId)) throw FunctionRefusal::permissionDenied(kMenuWriteRefusalText);

  job.importId = importTextField(data, "importId");
  if (!isMenuImportId(job.importId)) throw FunctionRefusal::invalidArgument("The import id is missing or not valid.");
  job.sourceType = importTextField(data, "sourceType");
  if (job.sourceType != "photo" && job.sourceType != "pdf")
    throw FunctionRefusal::invalidArgument("The source type must be \"photo\" or \"pdf\".");
  const auto files = data.find("files");
  if (files == data.end() || !files->is_array()) throw FunctionRefusal::invalidArgument("The pages are missing.");
  const bool pdf = job.sourceType == "pdf";
  // A PDF import takes exactly one file; a photo import takes from one up to the photo limit, so
  // an empty list is refused for both.
  if (pdf ? files->size() != 1 : (files->empty() || files->size() > std::size_t(kMenuImportPhotoLimit)))
    throw FunctionRefusal::invalidArgument("Send one PDF or 1 to 8 photos.");

  std::int64_t total = 0;
  for (std::size_t at = 0; at < files->size(); ++at) {
    const auto& file = (*files)[at];
    if (!file.is_object()) throw FunctionRefusal::invalidArgument("Every page needs its storage path and type.");
    const std::string mimeType = lowerMime(importTextField(file, "mimeType"));
    const bool isPdf = mimeType == "application/pdf";
    // The page must agree with the source type both ways: a PDF among photos fails the first test,
    // and "text/plain" in a photo import fails the second.
    if (pdf != isPdf || (!pdf && mimeType.rfind("image/", 0) != 0))
      throw FunctionRefusal::invalidArgument("A page's type doesn't match the import.");
    const std::string path = importTextField(file, "storagePath");
    const std::string name = menuImportPageName(at, mimeType);
    // The path is worked out again from the ids, the position and the type, and the caller's path
    // must equal it. So a request can't name another restaurant's upload, nor list its pages in
    // another order.
    if (path != menuImportPagePath(job.businessId, job.importId, name))
      throw FunctionRefusal::invalidArgument("A page is not where this import keeps its pages.");
    const auto stored = uploads.file(path);
    if (!stored) throw FunctionRefusal::invalidArgument("A page of this import was not uploaded.");
    const std::int64_t size = stored->bytes.size();
    total += size;
    // The total includes the current page: pages of 2, 3 and 4 MB are tested at 2, 5 and 9 MB.
    // Each page must also keep to its own limit.
    if (size > kMenuPageByteLimit || total > kMenuImportByteLimit)
      throw FunctionRefusal::invalidArgument(kMenuImportTooLargeText);
    job.pagePaths.push_back(path);
    job.pageNames.push_back(name);
    job.pages.push_back(MenuPageFile{stored->bytes, mimeType});
  }
  return job;
}

// Runs on the worker thread and touches neither store. A reading that ran out of time becomes
// DEADLINE_EXCEEDED; any other MenuReadingError becomes INVALID_ARGUMENT with its own text.
ValueMap readMenuImportDraft(const std::vector<MenuPageFile>& pages, std::chrono::steady_clock::time_point deadline) {
  MenuPagesRead read;
  try {
    read = readMenuPages(pages, deadline);
  } catch (const MenuReadingError& error) {
    if (error.kind() == MenuReadingError::Kind::timedOut) throw FunctionRefusal::deadlineExceeded(error.what());
    throw FunctionRefusal::invalidArgument(error.what());
  }
  ValueMap draft = parseMenuWords(read.pages);
  // Words that make no dish at all (a photo of a wall, a page of small print) leave an empty
  // draft: say so, as for a page without words.
  const Value* items = draft.find("items");
  if (!items || !items->isArray() || items->asArray().empty()) throw FunctionRefusal::invalidArgument(kMenuNoTextText);
  if (!read.warnings.empty()) {
    ValueArray warnings;
    // The parser's warnings are copied first and the reader's are added after them, because set
    // replaces the whole list: one and two make three.
    if (const Value* given = draft.find("warnings"); given && given->isArray()) warnings = given->asArray();
    for (const auto& warning : read.warnings) warnings.push_back(Value(warning));
    draft.set("warnings", std::move(warnings));
  }
  return draft;
}

nlohmann::json storeMenuImportDraft(DocumentStore& documents, UploadStore& uploads, const MenuImportJob& job,
                                    const ValueMap& draft) {
  ValueArray names;
  for (const auto& name : job.pageNames) names.push_back(Value(name));
  ValueMap history{{"createdAt", FieldValue::serverTimestamp()}};
  // A draft over the limit is left out of the history and marked draftTooLarge, yet the answer
  // below still carries it whole.
  if (jsonBytes(Value(draft)).size() > kMenuImportDraftByteLimit) history.set("draftTooLarge", true);
  else history.set("draft", draft);
  history.set("sourceType", job.sourceType);
  history.set("sourceFileNames", std::move(names));
  const auto path = ResourcePath()
                        .child("businesses")
                        .child(job.businessId)
                        .child("menuImportDrafts")
                        .child(job.importId);
  documents.adminCommit({WriteOperation{WriteOperation::Kind::set, path, std::move(history)}});
  // Removed only after the commit: if that throws, the pages are still there for another try.
  removeMenuImportPages(uploads, job);
  return nlohmann::json{{"draftId", job.importId}, {"draft", plainJsonOf(Value(draft))}};
}

// The parameters are taken by value so that they live in the coroutine across the wait; references
// could dangle by the time it resumes.
QCoro::Task<FunctionResponse> parseMenuImport(std::shared_ptr<DocumentStore> documents,
                                              std::shared_ptr<UploadStore> uploads, RequestAuth caller,
                                              nlohmann::json data, std::chrono::milliseconds budget) {
  MenuImportJob job;
  try {
    job = checkMenuImportRequest(*documents, *uploads, caller, data);
  } catch (const FunctionRefusal& refusal) {
    co_return refusalAnswer(refusal);
  }
  // The shorter of the caller's budget and the reading limit applies. The clock starts before the
  // job is queued, so waiting for a free pool thread uses up part of it.
  const auto deadline = std::chrono::steady_clock::now() +
                        std::min<std::chrono::milliseconds>(budget, kMenuImportReadingLimit);
  // The worker gets its own copy of the page list; the bytes themselves are shared read-only.
  QFuture<MenuImportReading> running =
      QtConcurrent::run([pages = job.pages, deadline] { return readOnWorker(pages, deadline); });
  const MenuImportReading reading = co_await running;
  if (const auto* refusal = std::get_if<FunctionRefusal>(&reading)) {
    // A refused reading ends the import, a time-out included, so its pages go too and a new try
    // must upload them again.
    removeMenuImportPages(*uploads, job);
    co_return refusalAnswer(*refusal);
  }
  co_return resultAnswer(storeMenuImportDraft(*documents, *uploads, job, std::get<ValueMap>(reading)));
}

}  // namespace quorvel::cloud

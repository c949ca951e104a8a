/*
 * Carries one picked menu through upload and reading. parse() derives an import id from the
 * content, uploads the pages one after another under that id, asks the cloud function to read them
 * and turns the reply into a draft. The static helpers make the ids, paths, request and result
 * without touching the network, and the upload and the request build their paths with the same
 * helpers, so both name the same files.
 */
#include "features/menu_import/services/menu_import_backend_api.h"

#include "core/data/firebase/cloud_functions.h"
#include "core/data/menu_reading/menu_import_pages.h"
#include "core/data/firebase/file_storage.h"
#include "core/data/firestore/plain_json.h"
#include "core/data/firestore/value.h"
#include "core/errors/exceptions.h"

#include <QCryptographicHash>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace quorvel {

namespace {

// Where a draft id is used as a document id it must be one plain segment.
bool isPlainDraftId(const std::string& id) {
  // Letters, digits, "_" and "-" pass, so "a/b" and "a.b" are refused. The unsigned char parameter
  // matters because isalnum is undefined for negative values.
  if (id.empty() || id.size() > 128) return false;
  return std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isalnum(c) || c == '_' || c == '-'; });
}

}  // namespace

MenuImportBackendApi::MenuImportBackendApi(std::shared_ptr<cloud::CloudStorage> storage,
                                           std::shared_ptr<CloudFunctions> functions, std::string businessId)
    : storage_(std::move(storage)), functions_(std::move(functions)), businessId_(std::move(businessId)) {}

// Hashes the business id and source type followed by each page's 32-byte digest in page order.
// Reordering the same photos therefore gives another id, while file names play no part. The first
// 40 of the 64 hex digits are kept, giving 47 characters with the prefix, which also passes
// isPlainDraftId.
std::string MenuImportBackendApi::importIdFor(const std::string& businessId, const MenuImportPickedSource& source) {
  QByteArray buffer = QByteArray::fromStdString(businessId + "|" + std::string(menuImportSourceTypeName(source.sourceType)));
  for (const auto& file : source.files) buffer += QCryptographicHash::hash(file.bytes, QCryptographicHash::Sha256);
  const QByteArray hex = QCryptographicHash::hash(buffer, QCryptographicHash::Sha256).toHex();
  return "import_" + hex.left(40).toStdString();
}

std::string MenuImportBackendApi::uploadFileName(std::size_t index, const std::string& mimeType) {
  return menuImportPageName(index, mimeType);
}

std::vector<std::string> MenuImportBackendApi::uploadFileNames(const MenuImportPickedSource& source) {
  std::vector<std::string> names;
  for (std::size_t at = 0; at < source.files.size(); ++at) names.push_back(uploadFileName(at, source.files[at].mimeType));
  return names;
}

std::string MenuImportBackendApi::storagePath(const std::string& businessId, const std::string& importId,
                                              const std::string& fileName) {
  return menuImportPagePath(businessId, importId, fileName);
}

// The index counts from zero, so index 1 of three files reads "Uploading photo 2 of 3...". It is
// ignored for a PDF or a single photo.
std::string MenuImportBackendApi::uploadProgressText(const MenuImportPickedSource& source, std::size_t index) {
  if (source.sourceType == MenuImportSourceType::pdf) return "Uploading PDF...";
  if (source.files.size() == 1) return "Uploading photo...";
  return "Uploading photo " + std::to_string(index + 1) + " of " + std::to_string(source.files.size()) + "...";
}

nlohmann::json MenuImportBackendApi::requestOf(const std::string& businessId, const std::string& importId,
                                               const MenuImportPickedSource& source) {
  auto files = nlohmann::json::array();
  // The paths are worked out again from index and MIME type, so these must be the values used for
  // the upload or the function would look for files that aren't there.
  for (std::size_t at = 0; at < source.files.size(); ++at)
    files.push_back({{"storagePath", storagePath(businessId, importId, uploadFileName(at, source.files[at].mimeType))},
                     {"mimeType", source.files[at].mimeType}});
  return {{"businessId", businessId},
          {"importId", importId},
          {"sourceType", std::string(menuImportSourceTypeName(source.sourceType))},
          {"files", files}};
}

MenuImportBackendResult MenuImportBackendApi::resultOf(const nlohmann::json& reply, const std::string& importId) {
  // A reply that isn't an object is treated as one without a draft, so both end in the same
  // exception.
  const auto draft = reply.is_object() ? reply.find("draft") : reply.end();
  if (draft == reply.end() || !draft->is_object()) throw FormatException("The menu reading answered without a draft.");
  std::string draftId = importId;
  // A missing id falls back to the import id, but an explicit null counts as not text and throws.
  if (const auto id = reply.find("draftId"); id != reply.end()) {
    if (!id->is_string()) throw FormatException("The menu reading answered with a draft id that is not text.");
    if (isPlainDraftId(id->get<std::string>())) draftId = id->get<std::string>();
  }
  const cloud::Value value = cloud::valueOfPlainJson(*draft);
  return {draftId, MenuImportDraft::fromMap(value.asMap())};
}

// The members are copied into locals before the first wait, so the coroutine doesn't need this
// object afterwards. The source is taken by value for the same reason: the file references used
// across waits point into the coroutine's own copy.
QCoro::Task<MenuImportBackendResult> MenuImportBackendApi::parse(MenuImportPickedSource source,
                                                                 std::function<void(std::string)> onProgress) const {
  const auto storage = storage_;
  const auto functions = functions_;
  const std::string businessId = businessId_;
  auto report = [&](const std::string& text) {
    // An empty callback is allowed and simply drops the status texts.
    if (onProgress) onProgress(text);
  };
  report("Preparing files...");
  const std::string importId = importIdFor(businessId, source);
  const std::string typeName(menuImportSourceTypeName(source.sourceType));
  // Pages go up strictly in turn, so the function is called only after the last upload has
  // finished, and the progress text matches the page being sent.
  for (std::size_t at = 0; at < source.files.size(); ++at) {
    report(uploadProgressText(source, at));
    const auto& file = source.files[at];
    std::map<std::string, std::string> metadata;
    metadata.emplace("sourceType", typeName);
    std::string path = storagePath(businessId, importId, uploadFileName(at, file.mimeType));
    co_await storage->putData(std::move(path), file.bytes, file.mimeType, std::move(metadata));
  }
  report("Reading menu...");
  nlohmann::json request = requestOf(businessId, importId, source);
  // The 330 seconds are five and a half minutes, passed together with the text meant for a failed
  // call.
  const nlohmann::json reply =
      co_await functions->call("parseMenuImport", std::move(request), QString::fromUtf8(kFailureText), kTimeout);
  report("Reading menu...");
  co_return resultOf(reply, importId);
}

}  // namespace quorvel

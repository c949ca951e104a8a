#pragma once

// Sends one import's pages to the back end and reads its answer: uploads every page under the
// import's folder, calls "parseMenuImport" and reads the draft it replies with.

#include "features/menu_import/models/menu_import_draft.h"
#include "features/menu_import/models/menu_import_source.h"

#include <QCoroTask>

#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quorvel {

class CloudFunctions;
namespace cloud {
class CloudStorage;
}

struct MenuImportBackendResult {
  std::string draftId;  // the history document's id
  MenuImportDraft draft;
};

class MenuImportBackendApi {
 public:
  static constexpr std::chrono::seconds kTimeout{330};
  static constexpr const char* kFailureText = "Menu import failed. Try again.";

  MenuImportBackendApi(std::shared_ptr<cloud::CloudStorage> storage, std::shared_ptr<CloudFunctions> functions,
                       std::string businessId);

  // Uploads, then reads; `onProgress` gets short status texts. Nothing is caught: an upload
  // that fails ends the run before the function is called.
  QCoro::Task<MenuImportBackendResult> parse(MenuImportPickedSource source, std::function<void(std::string)> onProgress) const;

  // "import_" and 40 lower-case hex digits, the same for the same pages of the same restaurant.
  static std::string importIdFor(const std::string& businessId, const MenuImportPickedSource& source);
  // "page_001.jpg": the page number padded to 3 digits, the extension by MIME type.
  static std::string uploadFileName(std::size_t index, const std::string& mimeType);
  static std::vector<std::string> uploadFileNames(const MenuImportPickedSource& source);
  static std::string storagePath(const std::string& businessId, const std::string& importId, const std::string& fileName);
  // "Uploading PDF...", "Uploading photo...", "Uploading photo <n> of <count>...".
  static std::string uploadProgressText(const MenuImportPickedSource& source, std::size_t index);
  // {"businessId", "importId", "sourceType", "files": [{"storagePath", "mimeType"}]}.
  static nlohmann::json requestOf(const std::string& businessId, const std::string& importId,
                                  const MenuImportPickedSource& source);
  // Reads the function's result. A reply without a "draft" map, or with a "draftId" that is no
  // text, is a FormatException; a draft id that isn't one plain path segment gives way to the
  // import id.
  static MenuImportBackendResult resultOf(const nlohmann::json& reply, const std::string& importId);

 private:
  std::shared_ptr<cloud::CloudStorage> storage_;
  std::shared_ptr<CloudFunctions> functions_;
  std::string businessId_;
};

}  // namespace quorvel

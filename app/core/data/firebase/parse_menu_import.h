#pragma once

// The "parseMenuImport" function: reads one import's uploaded pages into a draft menu, keeps it
// as the restaurant's menuImportDrafts/<importId> document and removes the pages.
//  - Only the owner or an active member with "menuWrite" in "businessId" may call it.
//  - "importId" is "import_" and 40 hex digits; one PDF or 1 to 8 images, each page at exactly
//    businesses/<businessId>/menu-import-temp/<importId>/page_<NNN><ext>; at most 52,428,800
//    bytes a page and 104,857,600 in all.
//  - The reading runs on a worker from copied bytes, within 300 seconds and within the time the
//    caller waits; the store, the checks and the writes stay on the calling thread.

#include "core/data/firebase/function_refusal.h"
#include "core/data/firestore/request_auth.h"
#include "core/data/firestore/value.h"
#include "core/data/menu_reading/menu_page_reader.h"

#include <QCoroTask>

#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace quorvel::cloud {

class DocumentStore;
class UploadStore;

inline constexpr const char* kParseMenuImportFunction = "parseMenuImport";
inline constexpr const char* kMenuWriteRefusalText =
    "You can't change the menu. Ask the owner for the \"Edit the menu\" permission.";
inline constexpr const char* kMenuImportTooLargeText = "Selected files are too large. Use fewer pages or a smaller PDF.";
inline constexpr std::size_t kMenuImportDraftByteLimit = 900'000;
inline constexpr std::chrono::seconds kMenuImportReadingLimit{300};
inline constexpr int kMenuImportPhotoLimit = 8;

struct MenuImportJob {
  std::string businessId;
  std::string importId;
  std::string sourceType;                // "photo" or "pdf"
  std::vector<std::string> pagePaths;    // in page order
  std::vector<std::string> pageNames;    // "page_001.jpg", ...
  std::vector<MenuPageFile> pages;       // the stored bytes, shared with the store (copy on write)
};

// Checks the caller and the request against what is stored; throws FunctionRefusal.
MenuImportJob checkMenuImportRequest(const DocumentStore& documents, const UploadStore& uploads,
                                     const RequestAuth& caller, const nlohmann::json& data);

// The draft the pages give, with the reader's remarks on the whole menu. Throws FunctionRefusal
// for unreadable pages, pages without text and the deadline. Runs on any thread.
ValueMap readMenuImportDraft(const std::vector<MenuPageFile>& pages, std::chrono::steady_clock::time_point deadline);

// Keeps the history document ({"createdAt", "draft", "sourceType", "sourceFileNames"}, or
// "draftTooLarge": true in place of a draft over 900,000 bytes), removes the pages and gives the
// function's result {"draftId", "draft"}.
nlohmann::json storeMenuImportDraft(DocumentStore& documents, UploadStore& uploads, const MenuImportJob& job,
                                    const ValueMap& draft);

// The whole function: check, read on a worker within `budget` (at most 300 seconds), store.
// Pages a check let through are removed whatever the reading gave.
QCoro::Task<FunctionResponse> parseMenuImport(std::shared_ptr<DocumentStore> documents,
                                              std::shared_ptr<UploadStore> uploads, RequestAuth caller,
                                              nlohmann::json data, std::chrono::milliseconds budget);

}  // namespace quorvel::cloud

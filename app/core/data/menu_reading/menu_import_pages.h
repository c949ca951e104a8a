#pragma once

// Where one import's pages are kept in cloud file storage, told the same way by the till that
// uploads them and by the function that reads them:
// businesses/<businessId>/menu-import-temp/<importId>/page_<NNN><ext>.

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvel {

// "page_001.jpg": the page number (index + 1) padded to 3 digits, the extension by MIME type
// (".pdf", ".png", ".webp", ".heic", ".heif", else ".jpg").
std::string menuImportPageName(std::size_t index, std::string_view mimeType);
std::string menuImportPagePath(const std::string& businessId, const std::string& importId, const std::string& fileName);
// "import_" and 40 lower-case hex digits.
bool isMenuImportId(std::string_view id);

}  // namespace quorvel

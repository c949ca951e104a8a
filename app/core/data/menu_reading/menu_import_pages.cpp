/*
 * Names an import's pages and checks the form of an import id, by string work alone that touches
 * no storage.
 */
#include "core/data/menu_reading/menu_import_pages.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace quorvel {

std::string menuImportPageName(std::size_t index, std::string_view mimeType) {
  std::string number = std::to_string(index + 1);
  // Numbers of four digits stay whole: index 999 gives "page_1000". Without the test, 3 - size()
  // would wrap round, being unsigned.
  if (number.size() < 3) number.insert(0, 3 - number.size(), '0');
  std::string type(mimeType);
  // Taken as unsigned char because tolower is undefined for most negative values.
  std::transform(type.begin(), type.end(), type.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  std::string extension = ".jpg";
  if (type == "application/pdf") extension = ".pdf";
  else if (type == "image/png") extension = ".png";
  else if (type == "image/webp") extension = ".webp";
  else if (type == "image/heic") extension = ".heic";
  else if (type == "image/heif") extension = ".heif";
  return "page_" + number + extension;
}

std::string menuImportPagePath(const std::string& businessId, const std::string& importId, const std::string& fileName) {
  return "businesses/" + businessId + "/menu-import-temp/" + importId + "/" + fileName;
}

bool isMenuImportId(std::string_view id) {
  constexpr std::string_view prefix = "import_";
  // The length, 47 in all, is tested first, so the offset past the prefix below stays within the
  // id.
  if (id.size() != prefix.size() + 40 || id.substr(0, prefix.size()) != prefix) return false;
  return std::all_of(id.begin() + std::ptrdiff_t(prefix.size()), id.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

}  // namespace quorvel

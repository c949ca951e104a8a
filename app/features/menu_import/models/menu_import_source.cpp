/*
 * Gives the stored word for a source type, with photo as the fallback.
 */
#include "features/menu_import/models/menu_import_source.h"

namespace quorvel {

std::string_view menuImportSourceTypeName(MenuImportSourceType type) {
  return type == MenuImportSourceType::pdf ? "pdf" : "photo";
}

}  // namespace quorvel

#pragma once

// A deleted menu's copy as read back from the cloud, and one entry of the list of copies that
// may still be restored.

#include "core/data/firestore/value.h"
#include "core/platform/instant.h"
#include "features/menu/models/menu_category_model.h"
#include "features/menu/models/menu_choice.h"
#include "features/menu/models/menu_item_model.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace quorvel {

struct MenuCopySummary {
  std::string id;
  Instant createdAt;
  std::int64_t itemCount = 0;

  // "createdAt" must be a timestamp (MissingFieldException on it otherwise); "itemCount" a
  // number, truncated.
  static MenuCopySummary fromDoc(const std::string& id, const cloud::ValueMap& data);

  bool operator==(const MenuCopySummary&) const = default;
};

struct MenuCopy {
  MenuCopySummary summary;
  std::vector<MenuItemModel> dishes;
  std::vector<MenuCategoryModel> categories;
  std::vector<MenuChoice> choices;
  std::vector<std::string> chunkIds;  // "0" .. chunkCount - 1, then "catalog"

  // Strict: a missing chunk or catalog, a chunk without its lists, one entry that doesn't read
  // or counts that differ from the copy document's each fail the whole copy with a format error.
  // Chunks beyond chunkCount are ignored.
  static MenuCopy fromDocs(const std::string& id, const cloud::ValueMap& copy,
                           const std::map<std::string, cloud::ValueMap>& chunks);
};

}  // namespace quorvel

#pragma once

// Deleted-menu copies: before the whole menu is deleted, every category, choice and dish is
// saved under menuCopies/<copy id> so that the owner can bring the menu back within 30 days.

#include "core/data/firestore/collection_reference.h"
#include "core/data/firestore/document_reference.h"
#include "core/platform/instant.h"
#include "core/providers/stream.h"
#include "features/menu/models/menu_copy.h"

#include <QCoroTask>

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

namespace cloud {
class CloudClient;
}
class OnlineWriter;

inline constexpr std::size_t kMenuCopyChunkBytes = 500000;

// One numbered chunk of a copy: choice maps, then dish maps, at most 500,000 bytes together.
struct MenuCopyChunk {
  std::vector<cloud::ValueMap> choices;
  std::vector<cloud::ValueMap> items;
  std::size_t bytes = 0;
};

// The entries in order (every choice, then every dish), a new chunk begun when the next entry
// would take the current one over the limit; none for no entries. An entry over the limit by
// itself is an ArgumentError.
std::vector<MenuCopyChunk> menuCopyChunks(const std::vector<cloud::ValueMap>& choices,
                                          const std::vector<cloud::ValueMap>& dishes);

class MenuCopyStore {
 public:
  using ServerDoc = std::function<QCoro::Task<std::optional<cloud::ValueMap>>(cloud::DocumentReference)>;
  using ServerDocs = std::function<QCoro::Task<std::map<std::string, cloud::ValueMap>>(cloud::CollectionReference)>;

  // `businessId` "" leaves the store without documents: every call refuses.
  MenuCopyStore(std::string businessId, std::shared_ptr<cloud::CloudClient> client,
                std::shared_ptr<OnlineWriter> writer, ServerDoc serverDoc, ServerDocs serverDocs);

  const std::string& businessId() const { return businessId_; }

  // Writes the copy document, its numbered chunks and its catalog in one confirmed save; gives
  // the new copy's id.
  QCoro::Task<std::string> save(std::vector<MenuCategoryModel> categories, std::vector<MenuChoice> choices,
                                std::vector<MenuItemModel> dishes, std::string createdBy) const;
  // The copy, read from the server only; "The deleted menu is no longer kept." when it's gone.
  QCoro::Task<MenuCopy> read(std::string copyId) const;
  // The copies made in the 30 days before `now`, newest first; documents that don't read are
  // left out and reported.
  Stream<std::vector<MenuCopySummary>> watchRestorable(Instant now) const;

  // Writes the copy back into the menu planned against the lists given (the current menu), then
  // deletes the copy; everything is tried in a dry run first, so a rule that fails writes nothing.
  // `fileUncategorisedUnder` names the category for the copy's dishes filed under none of its own.
  QCoro::Task<void> restore(MenuCopy copy, std::vector<MenuCategoryModel> categories,
                            std::vector<MenuChoice> choices, std::vector<MenuItemModel> dishes,
                            std::optional<std::string> fileUncategorisedUnder) const;

 private:
  void requireBusiness() const;

  std::string businessId_;
  std::shared_ptr<cloud::CloudClient> client_;
  std::shared_ptr<OnlineWriter> writer_;
  ServerDoc serverDoc_;
  ServerDocs serverDocs_;
};

}  // namespace quorvel

#pragma once

// The restaurant's kept import drafts: the ten newest for "Previous Imports", older ones deleted
// as it goes, and a draft marked imported once it reached the menu. The reading function writes
// the drafts; the app never creates one.

#include "features/menu_import/models/menu_import_draft.h"

#include <QCoroTask>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

namespace cloud {
class CloudClient;
class DocumentSnapshot;
}  // namespace cloud
class OnlineWriter;

class MenuImportHistoryRepository {
 public:
  static constexpr std::size_t kShown = 10;
  static constexpr std::size_t kRead = 15;

  MenuImportHistoryRepository(std::string businessId, std::shared_ptr<cloud::CloudClient> client,
                              std::shared_ptr<OnlineWriter> writer);

  const std::string& businessId() const { return businessId_; }

  // At most ten entries, newest first; a failed read fails. Drafts 11th to 15th newest are
  // deleted afterwards without waiting ("menu import prune" when that fails).
  QCoro::Task<std::vector<MenuImportDraftHistoryEntry>> fetchEntries() const;
  // Sets "status" to "imported" and "importedAt" to the server's time; never fails (a failure is
  // reported as "menu import mark imported").
  QCoro::Task<void> markImported(std::string draftId) const;

  // The entry a stored document gives: none for a too-large or draftless one, and none, reported
  // as "menu import history", for an unreadable "createdAt" or "sourceFileNames".
  static std::optional<MenuImportDraftHistoryEntry> entryOf(const cloud::DocumentSnapshot& document);

 private:
  std::string businessId_;
  std::shared_ptr<cloud::CloudClient> client_;
  std::shared_ptr<OnlineWriter> writer_;
};

}  // namespace quorvel

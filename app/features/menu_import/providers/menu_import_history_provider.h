#pragma once

#include "core/providers/future_provider.h"
#include "core/providers/provider.h"
#include "features/menu_import/models/menu_import_draft.h"

#include <memory>
#include <vector>

namespace quorvel {

class MenuImportHistoryRepository;

// Built from the current restaurant and the online writer; a change of restaurant builds a new
// one. Auto-disposed.
extern const Provider<std::shared_ptr<MenuImportHistoryRepository>> menuImportHistoryRepositoryProvider;
// The repository's fetchEntries, read afresh by each import. Auto-disposed.
extern const FutureProvider<std::vector<MenuImportDraftHistoryEntry>> menuImportHistoryProvider;

}  // namespace quorvel

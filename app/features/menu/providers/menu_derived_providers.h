#pragma once

// What screens read of the menu besides the raw lists: lookups, the dishes on sale, colours by
// category name, choice usage, whether the menu may be edited, the member's favourite dishes,
// and the owner's deleted-menu copies with the action that restores one.

#include "core/providers/async_value.h"
#include "core/providers/provider.h"
#include "core/providers/stream_provider.h"
#include "features/menu/models/menu_copy.h"
#include "core/providers/shared_list.h"

#include <QCoroTask>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quorvel {

class ProviderContainer;

// How many dishes ask a choice, and how many of those price its answers themselves.
struct ChoiceUsage {
  std::int64_t dishes = 0;
  std::int64_t ownPrices = 0;
  bool operator==(const ChoiceUsage&) const = default;
};

using MenuCategoriesById = std::map<std::string, MenuCategoryModel>;

std::map<std::string, ChoiceUsage> choiceUsageOf(const std::vector<MenuItemModel>& dishes,
                                                 const MenuCategoriesById& categories);

// Derived from the notifiers: loading and failure pass through. Auto-disposed.
extern const Provider<AsyncValue<std::map<std::string, std::uint32_t>>> categoryColorsProvider;  // a later name wins
extern const Provider<AsyncValue<std::vector<MenuItemModel>>> availableMenuItemsProvider;
extern const Provider<AsyncValue<std::map<std::string, MenuChoice>>> menuChoicesByIdProvider;
extern const Provider<AsyncValue<MenuCategoriesById>> menuCategoriesByIdProvider;
extern const Provider<AsyncValue<std::vector<MenuItemModel>>> uncategorizedMenuItemsProvider;
extern const Provider<AsyncValue<std::map<std::string, ChoiceUsage>>> choiceUsageProvider;

// The owner, or an active member with menuWrite, while training mode is known to be off.
extern const Provider<bool> menuEditableProvider;

// The signed-in member's favourite dish ids, live ("staff favourites"); an empty set without a
// restaurant or a login. A refusal fails it. Auto-disposed.
extern const StreamProvider<std::set<std::string>> staffFavouriteIdsProvider;

struct FavouriteToggle {
  bool adds = false;  // running it adds the dish; else it removes it
  std::function<QCoro::Task<void>()> saveChange;
};

// Online first (OfflineSubmitException); none without a restaurant, a login or a dish id; the
// favourites must be known.
QCoro::Task<std::optional<FavouriteToggle>> prepareFavouriteToggle(ProviderContainer* container, std::string dishId);

// The copies the owner may restore, newest first; an empty list for anyone else. Auto-disposed.
extern const StreamProvider<std::vector<MenuCopySummary>> restorableMenuCopiesProvider;

// Restores a copy into the menu the notifiers know; only the owner, past the menu write guard.
using RestoreDeletedMenu = std::function<QCoro::Task<void>(MenuCopy copy, std::optional<std::string> fileUncategorisedUnder)>;
extern const Provider<RestoreDeletedMenu> restoreDeletedMenuProvider;

}  // namespace quorvel

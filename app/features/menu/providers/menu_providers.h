#pragma once

// The menu's providers. The three list notifiers are kept alive for the container's life (a
// screen that stops watching doesn't end the live read) and are rebuilt for a new restaurant.

#include "core/providers/provider.h"
#include "features/menu/providers/menu_notifiers.h"

#include <functional>

#include <memory>

namespace quorvel {

class MenuCopyStore;

extern const NotifierProvider<MenuNotifier> menuProvider;
extern const NotifierProvider<MenuCategoryNotifier> menuCategoriesProvider;
extern const NotifierProvider<MenuChoiceNotifier> menuChoicesProvider;

// The memory cache of the current restaurant.
extern const Provider<std::shared_ptr<MenuLocalRepository>> menuLocalRepositoryProvider;
// The current restaurant's cloud repository over the container's online writer.
extern const Provider<std::shared_ptr<MenuFirestoreRepository>> menuFirestoreRepositoryProvider;

// The current restaurant's save registry, empty for each restaurant and each container.
extern const Provider<std::shared_ptr<MenuSaves>> menuSavesProvider;

// The current restaurant's deleted-menu copies over the container's online writer.
extern const Provider<std::shared_ptr<MenuCopyStore>> menuCopyStoreProvider;

// Deletes the whole menu after saving a copy of it made by the signed-in user ("No one is
// signed in." without one, and nothing is deleted). Reads the notifiers when called.
using DeleteEntireMenu = std::function<QCoro::Task<void>()>;
extern const Provider<DeleteEntireMenu> deleteEntireMenuProvider;

// Reads trainingModeProvider when called, as a known fact.
TrainingModeReader trainingModeReader(const Ref& ref);

}  // namespace quorvel

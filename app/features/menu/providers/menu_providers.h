#pragma once

// The menu's providers. The three list notifiers are kept alive for the container's life (a
// screen that stops watching doesn't end the live read) and are rebuilt for a new restaurant.

#include "core/providers/provider.h"
#include "features/menu/providers/menu_notifiers.h"

#include <memory>

namespace quorvel {

extern const NotifierProvider<MenuNotifier> menuProvider;
extern const NotifierProvider<MenuCategoryNotifier> menuCategoriesProvider;
extern const NotifierProvider<MenuChoiceNotifier> menuChoicesProvider;

// The memory cache of the current restaurant.
extern const Provider<std::shared_ptr<MenuLocalRepository>> menuLocalRepositoryProvider;
// The current restaurant's cloud repository over the container's online writer.
extern const Provider<std::shared_ptr<MenuFirestoreRepository>> menuFirestoreRepositoryProvider;

// The current restaurant's save registry, empty for each restaurant and each container.
extern const Provider<std::shared_ptr<MenuSaves>> menuSavesProvider;

// Reads trainingModeProvider when called, as a known fact.
TrainingModeReader trainingModeReader(const Ref& ref);

}  // namespace quorvel

/*
 * Feeds hand-made menu lists to the page's real model and lets tests read the result through its
 * three tabs. The builders make the models; the feeding methods put them as snapshots into a
 * repository that the container's overrides supply, then run the event loop so the page has caught
 * up on return. Call open before feeding anything: the repository comes into being when the
 * container builds its provider, and until then repo_ is null.
 */
#pragma once

// The Menu page over menu lists the test feeds, with who is looking (owner or not, may edit or
// not) and the deleted-menu copies given by the test; optionally inside a window.

#include "core/data/business/business_scope.h"
#include "core/data/business/business_settings_provider.h"
#include "core/data/firebase/auth_state_provider.h"
#include "core/data/firebase/connection_status_provider.h"
#include "core/data/menu_cache/local_store.h"
#include "core/platform/clock.h"
#include "core/providers/process_state.h"
#include "core/providers/providers.h"
#include "core/routes/unsaved_drafts.h"
#include "features/menu/presentation/menu_categories_tab_model.h"
#include "features/menu/presentation/menu_choices_tab_model.h"
#include "features/menu/presentation/menu_dishes_tab_model.h"
#include "features/menu/presentation/menu_management_model.h"
#include "features/menu/providers/menu_derived_providers.h"
#include "features/menu/providers/menu_member_reader.h"
#include "features/menu/providers/menu_providers.h"
#include "features/auth/providers/member_providers.h"
#include "support/member_fixtures.h"
#include "support/menu_fixtures.h"
#include "support/training_mode_fixtures.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace quorvel::testing {

// Serves as both the business id and the owner's user id, so an owner's uid equals the business
// they look at; other viewers get a different uid.
inline const std::string kMenuOwner = "owner-1";

// Categories share one colour unless a test passes its own, so a test that compares colours should
// spell them out.
inline MenuCategoryModel menuCategory(std::string id, std::string name, std::vector<std::string> choiceIds = {},
                                      std::uint32_t color = 0xFFE76F51) {
  MenuCategoryModel category;
  category.id = std::move(id);
  category.name = std::move(name);
  category.color = color;
  category.choiceIds = SharedList<std::string>(std::move(choiceIds));
  return category;
}

inline MenuItemModel menuDish(std::string id, std::string name, std::string categoryId, double price = 5,
                              std::vector<std::string> choiceIds = {}, std::string description = {}) {
  MenuItemModel dish;
  dish.id = std::move(id);
  dish.name = std::move(name);
  dish.categoryId = std::move(categoryId);
  dish.basePrice = price;
  dish.description = std::move(description);
  dish.choiceIds = SharedList<std::string>(std::move(choiceIds));
  return dish;
}

// Makes a choice with one answer, "Small", whose id is the choice's id plus "-a": "size" gives
// "size-a". Tests rely on this to attach prices to the answer.
inline MenuChoice menuChoice(std::string id, std::string name) {
  MenuChoice choice;
  choice.id = std::move(id);
  choice.name = std::move(name);
  ChoiceAnswer answer;
  // Read from choice, because the id parameter has been moved from by now.
  answer.id = choice.id + "-a";
  answer.name = "Small";
  choice.answers = SharedList<ChoiceAnswer>(std::vector<ChoiceAnswer>{answer});
  return choice;
}

// Who looks at the page.
struct MenuViewer {
  bool owner = true;
  bool editable = true;
  // Training wins over editable: with both true, the page is not editable.
  bool training = false;
};

inline BusinessSettings poundSettings() {
  BusinessSettings settings;
  // The tests compare texts such as "+£1.50", which depend on this symbol.
  settings.currencySymbol = "£";
  return settings;
}

class MenuPageFixture : public ::testing::Test {
 protected:
  // The model goes first because it was given a raw pointer to the container.
  void TearDown() override {
    page_.reset();
    container_.reset();
  }

  // Replaces what the page would get from sign-in, network and storage with fixed values. The
  // viewer is taken by value and copied into the member reader, which can be called after this
  // returns.
  std::vector<ProviderOverride> overrides(MenuViewer viewer) {
    const std::string uid = viewer.owner ? kMenuOwner : "staff-1";
    return {
        processStateProvider.overrideWithValue(process_),
        currentBusinessIdProvider.overrideWithValue(kMenuOwner),
        menuFirestoreRepositoryProvider.overrideWith([this](Ref& ref) {
          // Keeps a handle on the very repository the providers use, so what a test feeds reaches
          // the page. If the provider is built again, repo_ points to the new one.
          repo_ = std::make_shared<FedMenuRepository>(ref.watch(currentBusinessIdProvider));
          return std::shared_ptr<MenuFirestoreRepository>(repo_);
        }),
        connectionStatusProvider.overrideWithValue(AsyncValue<ConnectionStatus>::data(ConnectionStatus::online)),
        menuMemberReaderProvider.overrideWithValue([viewer] { return knownMember(viewer.owner, "active"); }),
        menuEditableProvider.overrideWithValue(viewer.editable && !viewer.training),
        currentMemberProvider.overrideWithValue(knownMember(viewer.owner, "active")),
        trainingModeIs(viewer.training),
        authStateProvider.overrideWithValue(
            AsyncValue<std::optional<cloud::AuthUser>>::data(cloud::AuthUser{uid, uid + "@example.com", true, ""})),
        restorableMenuCopiesProvider.overrideWith([this](Ref) { return copies_.stream(); }),
        knownBusinessSettingsProvider.overrideWithValue(AsyncValue<BusinessSettings>::data(poundSettings())),
    };
  }

  // The page's model without a window.
  void open(MenuViewer viewer = {}) {
    container_ = std::make_unique<ProviderContainer>(overrides(viewer));
    page_ = std::make_unique<MenuManagementModel>();
    page_->useContainer(container_.get());
    settle();
  }

  // Sends the three lists one after another and settles after each, so the model briefly sees new
  // dishes with the old categories. Leaving out the choices sends an empty list and does not keep
  // the earlier one.
  void feed(std::vector<MenuItemModel> dishes, std::vector<MenuCategoryModel> categories,
            std::vector<MenuChoice> choices = {}) {
    feedDishes(std::move(dishes));
    feedCategories(std::move(categories));
    repo_->choices.last().add(MenuChoicesSnapshot{SharedList<MenuChoice>(std::move(choices)), false});
    settle();
  }
  // Replaces the dishes alone; the categories and choices stay as last fed.
  void feedDishes(std::vector<MenuItemModel> dishes) {
    repo_->items.last().add(MenuItemsSnapshot{SharedList<MenuItemModel>(std::move(dishes)), false});
    settle();
  }
  void feedCategories(std::vector<MenuCategoryModel> categories) {
    repo_->categories.last().add(MenuCategoriesSnapshot{SharedList<MenuCategoryModel>(std::move(categories)), false});
    settle();
  }
  // Sends an error down the dish stream in place of a list, as a failed read would.
  void failDishes() {
    repo_->items.last().addError(CaughtError{std::make_exception_ptr(std::runtime_error("unreadable")), {}});
    settle();
  }
  // The copies come from the fixture's own stream, not from repo_.
  void giveCopies(std::vector<MenuCopySummary> copies) {
    copies_.add(std::move(copies));
    settle();
  }

  // Handling one event can post another, so the queue is run several times. No real time is waited
  // for, so work that depends on a timer may still be pending afterwards.
  void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }

  // These three dereference page_, so they are valid only after open.
  MenuDishesTabModel& dishes() { return *page_->dishes(); }
  MenuCategoriesTabModel& categories() { return *page_->categories(); }
  MenuChoicesTabModel& choices() { return *page_->choices(); }

  // Ids in the order the rows are shown, so a test can check filtering and sorting in one
  // comparison.
  std::vector<std::string> shownDishIds() {
    std::vector<std::string> ids;
    for (int row = 0; row < dishes().rows()->rowCount(); ++row) ids.push_back(dishes().dishIdAt(row).toStdString());
    return ids;
  }
  // Marks the chip that is currently shown with a "*", so one list checks the chips, their order
  // and the selection.
  std::vector<std::string> chipKeys() {
    std::vector<std::string> keys;
    for (const DishChip& chip : dishes().chipList()) {
      keys.push_back(chip.key + (chip.key == dishes().shownChipKey() ? "*" : ""));
    }
    return keys;
  }
  // Asks the shared record of unsaved drafts, not the tabs, so it also proves that a tab reports
  // its edits there.
  bool anyUnsaved() {
    return container_->read(unsavedDraftsProvider)->any({UnsavedDraft::menuCategory, UnsavedDraft::menuChoice});
  }

  // Declared first, so it is in place before the members below are built and goes after them.
  ScopedVirtualClock clock_;
  std::shared_ptr<FedMenuRepository> repo_;
  StreamController<std::vector<MenuCopySummary>> copies_;
  // The menu cache lives here, fresh for each test and kept across its containers.
  std::shared_ptr<ProcessState> process_ = std::make_shared<ProcessState>();
  std::unique_ptr<ProviderContainer> container_;
  // Declared after container_, so the model is destroyed first even without TearDown.
  std::unique_ptr<MenuManagementModel> page_;
};

}  // namespace quorvel::testing

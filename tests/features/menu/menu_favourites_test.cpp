/*
 * Tests a member's favourite dishes and the list of restorable menu copies through the providers
 * the app reads. containerFor builds a container with a chosen device, uid and connection state,
 * and all devices share one document store. A toggle is prepared first, which decides between
 * adding and removing, and then saved; the listened provider shows the result after settle. Access
 * is tested by reading with someone other than the owner.
 */
#include "core/data/business/business_scope.h"
#include "core/data/firebase/auth_state_provider.h"
#include "core/data/firebase/cloud_app_provider.h"
#include "core/data/firebase/online_writer_provider.h"
#include "core/data/firestore/cloud_client.h"
#include "core/data/firestore/cloud_fixture.h"
#include "core/data/firestore/document_store.h"
#include "core/data/firestore/firestore_business_paths.h"
#include "core/data/firestore/online_writer.h"
#include "core/data/firestore/recording_crash_sink.h"
#include "core/platform/clock.h"
#include "core/providers/known.h"
#include "core/providers/providers.h"
#include "features/auth/providers/identity_providers.h"
#include "features/menu/providers/menu_derived_providers.h"
#include "menu_test_support.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using cloud::testing::Device;
using cloud::testing::finish;
using cloud::testing::settle;
using cloud::testing::user;
using menu_testing::thrownText;

const std::string kOwnerMenuFavourites = "owner1";

class MenuFavouritesTest : public ::testing::Test {
 protected:
  // A container for `who` signed in on `device`, the restaurant kOwnerMenuFavourites's.
  std::unique_ptr<ProviderContainer> containerFor(Device& device, const std::string& who, bool online = true) {
    // Every container gets its own writer. The online flag is captured by value, so the connection
    // state is fixed for the container's life.
    auto writer = OnlineWriter::create(
        [online] { return Stream<ConnectionStatus>::value(online ? ConnectionStatus::online : ConnectionStatus::offline); },
        OnlineWriter::transactionsOf(device.client), OnlineWriter::serverChecksOf());
    // `who` sets the uid the app believes in, while the device's client carries the identity the
    // server sees. Normally they agree; making them differ lets a test ask for another member's
    // data.
    return std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
        currentBusinessIdProvider.overrideWithValue(kOwnerMenuFavourites),
        cloudClientProvider.overrideWithValue(device.client),
        onlineWriterProvider.overrideWithValue(writer),
        authStateProvider.overrideWithValue(
            AsyncValue<std::optional<cloud::AuthUser>>::data(cloud::AuthUser{who, who + "@example.com", true, ""})),
        currentUidProvider.overrideWithValue(TextReader([who] { return std::optional<std::string>(who); })),
    });
  }
  // The id and the result pointer are taken by value, so they live in the coroutine across its
  // suspensions. The container is a plain pointer and must outlive the task.
  QCoro::Task<void> toggle(ProviderContainer* container, std::string dishId, std::shared_ptr<std::optional<bool>> adds) {
    auto preparing = prepareFavouriteToggle(container, dishId);
    auto prepared = co_await preparing;
    // No prepared toggle means nothing to save, and `adds` keeps whatever it held before.
    if (!prepared) co_return;
    *adds = prepared->adds;
    auto saving = prepared->saveChange();
    co_await saving;
  }

  ScopedVirtualClock clock_;
  testing::ScopedRecordingSink reports_;
  std::shared_ptr<cloud::DocumentStore> server_ = std::make_shared<cloud::DocumentStore>();
  Device owner_{server_, user(kOwnerMenuFavourites)};
};

TEST_F(MenuFavouritesTest, AToggleAddsThenRemovesOneDish) {
  auto container = containerFor(owner_, kOwnerMenuFavourites);
  // The subscription is kept for the whole test, so the provider stays listened to while it is
  // read between the toggles.
  auto watching = container->listen(staffFavouriteIdsProvider, [](const auto&) {});
  settle();
  // With nothing stored yet the provider already has a value, an empty set, and is neither loading
  // nor failed.
  EXPECT_EQ(container->read(staffFavouriteIdsProvider).value(), std::set<std::string>{});

  auto adds = std::make_shared<std::optional<bool>>();
  finish(toggle(container.get(), " d1", adds));
  settle();
  EXPECT_EQ(*adds, true);
  EXPECT_EQ(container->read(staffFavouriteIdsProvider).value(), (std::set<std::string>{" d1"}));  // untrimmed
  // The same call as before: the direction follows from the favourites as they now stand.
  finish(toggle(container.get(), " d1", adds));
  settle();
  EXPECT_EQ(*adds, false);
  EXPECT_TRUE(container->read(staffFavouriteIdsProvider).value().empty());
  // The owner is the member here too, so both ids are the same. Read from the server after the
  // removal, the document is still there with its time of change; only the dish has gone.
  const auto stored = finish(cloud::FirestoreBusinessPaths(owner_.client).memberFavourites(kOwnerMenuFavourites, kOwnerMenuFavourites).get(cloud::Source::server));
  EXPECT_TRUE(stored.data()->at("updatedAt").isTimestamp());

  // A blank dish id gives no toggle.
  adds->reset();
  // The result was cleared just above. Otherwise the false left by the removal would still be
  // there, and the check could not show that no toggle was prepared.
  finish(toggle(container.get(), "  ", adds));
  EXPECT_FALSE(adds->has_value());
}

TEST_F(MenuFavouritesTest, OfflineRefusedAndARefusedListenerFailsTheProvider) {
  auto offline = containerFor(owner_, kOwnerMenuFavourites, false);
  auto adds = std::make_shared<std::optional<bool>>();
  // The refusal comes out of the awaited toggle as an exception, whose text is compared here.
  EXPECT_EQ(thrownText([&] { finish(toggle(offline.get(), "d1", adds)); }),
            "No internet connection. Check your network and try again.");

  // Someone reading another member's favourites is refused: the provider fails and stays so.
  Device stranger(server_, user("stranger"));
  // The device is signed in as "stranger" while the container asks for the favourites of "staff2".
  auto refused = containerFor(stranger, "staff2");
  auto watching = refused->listen(staffFavouriteIdsProvider, [](const auto&) {});
  settle();
  // The refusal has to show as a failure. An empty set would look like a member without
  // favourites.
  EXPECT_EQ(factState(refused->read(staffFavouriteIdsProvider)), FactState::failed);
}

TEST_F(MenuFavouritesTest, OnlyTheOwnerIsOfferedRestorableCopies) {
  const auto copies = cloud::FirestoreBusinessPaths(owner_.client).menuCopies(kOwnerMenuFavourites);
  // Dated with the virtual clock's present time, so the copy falls within the period in which it
  // can be restored.
  finish(copies.doc("c1").set(cloud::ValueMap{{"createdAt", clock_->now()}, {"itemCount", 3}}));
  auto owner = containerFor(owner_, kOwnerMenuFavourites);
  auto watching = owner->listen(restorableMenuCopiesProvider, [](const auto&) {});
  settle();
  // Fatal, because the next line takes the value, which is only there once the state is known.
  ASSERT_EQ(factState(owner->read(restorableMenuCopiesProvider)), FactState::known);
  EXPECT_EQ(owner->read(restorableMenuCopiesProvider).value().size(), 1u);

  Device staff(server_, user("staff1"));
  auto member = containerFor(staff, "staff1");
  auto memberWatching = member->listen(restorableMenuCopiesProvider, [](const auto&) {});
  settle();
  // The same copy is still stored, yet a staff member gets an empty list as a normal value and not
  // an error.
  EXPECT_TRUE(member->read(restorableMenuCopiesProvider).value().empty());
}

}  // namespace
}  // namespace quorvel

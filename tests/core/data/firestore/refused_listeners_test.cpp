/*
 * Tests that a refused listener is reported once and stays in the container's set until it
 * answers, after which a new refusal is reported again.
 */
#include "core/data/firestore/refused_listeners.h"
#include "core/providers/providers.h"
#include "recording_crash_sink.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using enum RefusedListener;

TEST(RefusedListeners, ReportsEachListenerOnceUntilItAnswersAgain) {
  testing::ScopedRecordingSink reports;
  ProviderContainer container;
  const CaughtError denied = CaughtError::of(std::runtime_error("permission-denied"));
  // Qualified because the variable being declared already hides the enumerator `rooms` inside its
  // own initializer.
  const ListenerHealth rooms = listenerHealth(container, RefusedListener::rooms);
  const ListenerHealth dishes = listenerHealth(container, menuItems);

  rooms.refused(denied);
  rooms.refused(denied);
  dishes.refused(denied);
  EXPECT_EQ(container.read(refusedListenersProvider), (std::set<RefusedListener>{menuItems, RefusedListener::rooms}));
  EXPECT_EQ(reports.contexts(),
            (std::vector<QString>{QStringLiteral("rooms: stream refused"), QStringLiteral("menu items: stream refused")}));

  rooms.answered();
  rooms.answered();
  EXPECT_EQ(container.read(refusedListenersProvider), std::set<RefusedListener>{menuItems});
  // Rooms answered in between, so this refusal is a new one: 2 reports before it, 3 after.
  rooms.refused(denied);
  EXPECT_EQ(reports.contexts().size(), 3u);
  EXPECT_EQ(refusedListenersText(container.read(refusedListenersProvider)),
            "The latest menu and floor plan couldn't be loaded. Showing this device's last copy.");
}

}  // namespace
}  // namespace quorvel

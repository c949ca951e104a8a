/*
 * Checks how listener failures are handled: which errors end a listener and which are retried, how
 * long the retries wait, and what text tells the user which data is out of date.
 */
#include "core/data/firestore/listener_verdict.h"
#include "core/data/firestore/refused_listener.h"
#include "core/errors/error_types.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(ListenerVerdict, OnlyAPermissionRefusalEndsAListener) {
  EXPECT_EQ(listenerVerdict(std::make_exception_ptr(CloudException("permission-denied", ""))),
            ListenerVerdict::refused);
  EXPECT_EQ(listenerVerdict(std::make_exception_ptr(CloudException("unavailable", ""))), ListenerVerdict::retry);
  // The code alone is not enough: the same "permission-denied" in another exception type is
  // retried.
  EXPECT_EQ(listenerVerdict(std::make_exception_ptr(AuthException("permission-denied", ""))),
            ListenerVerdict::retry);
  EXPECT_EQ(listenerVerdict(std::make_exception_ptr(std::runtime_error("permission-denied"))),
            ListenerVerdict::retry);
}

TEST(ListenerVerdict, BackOffDoublesFromFiveSecondsUpToFiveMinutes) {
  // The wait is 5 s doubled n times: n = 5 gives 160, and n = 6 would give 320 but is held at 300.
  const int expected[] = {5, 10, 20, 40, 80, 160, 300, 300, 300};
  for (int n = 0; n < 9; ++n) EXPECT_EQ(defaultResilientDelay(n).count(), expected[n]) << n;
  EXPECT_EQ(defaultResilientDelay(1000).count(), 300);
}

TEST(RefusedListenersText, NamesEachLabelOnceInOrder) {
  using enum RefusedListener;
  const auto tail = std::string(" couldn't be loaded. Showing this device's last copy.");
  EXPECT_EQ(refusedListenersText({menuItems}), "The latest menu" + tail);
  EXPECT_EQ(refusedListenersText({menuItems, menuCategories}), "The latest menu" + tail);
  EXPECT_EQ(refusedListenersText({rooms}), "The latest floor plan" + tail);
  // Labels come in a fixed order, not the list's: rooms is given first, yet the menu is named
  // first.
  EXPECT_EQ(refusedListenersText({rooms, menuChoices, menuItems, menuCategories}),
            "The latest menu and floor plan" + tail);
  EXPECT_EQ(refusedListenersText({}), "The latest " + tail);
  EXPECT_STREQ(refusedListenerReportName(rooms), "rooms");
}

}  // namespace
}  // namespace quorvel

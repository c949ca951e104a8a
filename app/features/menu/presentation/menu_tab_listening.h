#pragma once

// What the Menu page's tabs share when they follow the menu: the first values arrive while a tab
// subscribes, and it builds its lists once after the last of them rather than once per value.

#include <QPointer>

namespace quorvel {

// Raises `flag` while a tab subscribes; the tab's rebuild skips while it is raised.
class SubscribingScope {
 public:
  explicit SubscribingScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~SubscribingScope() { flag_ = false; }
  SubscribingScope(const SubscribingScope&) = delete;
  SubscribingScope& operator=(const SubscribingScope&) = delete;

 private:
  bool& flag_;
};

// A listener that keeps each value in `member` of `tab` and calls `rebuild`, while the tab lives.
template <class Tab, class Member>
auto keepAndRebuild(Tab* tab, Member Tab::*member, void (Tab::*rebuild)()) {
  return [self = QPointer<Tab>(tab), member, rebuild](const auto& value) {
    if (!self) return;
    (self.data()->*member) = value;
    (self.data()->*rebuild)();
  };
}

}  // namespace quorvel

#pragma once

#include <QString>

#include <functional>
#include <utility>

namespace quorvel {

// Shows a failure's text to staff. Code below the screens (the app wrapper's sign-out) reports
// through one of these without knowing how the screens show it; the kit's AppNotifier turns into
// one that raises an error toast. An empty notice shows nothing.
class ErrorNotice {
 public:
  ErrorNotice() = default;
  explicit ErrorNotice(std::function<void(const QString&)> show) : show_(std::move(show)) {}

  void error(const QString& text) const {
    if (show_) show_(text);
  }

 private:
  std::function<void(const QString&)> show_;
};

}  // namespace quorvel

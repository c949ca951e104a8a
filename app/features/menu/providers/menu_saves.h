#pragma once

// The save registry of one restaurant: saves of one menu thing run one after another, in the
// order asked, and a request for exactly the same change as the one waiting or running joins it
// (its caller gets the same value or the same error) instead of writing again.

#include "core/providers/completer.h"
#include "features/menu/models/menu_category_model.h"
#include "features/menu/models/menu_choice.h"
#include "features/menu/models/menu_item_model.h"

#include <QCoroTask>

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace quorvel {

// One part of what a save does; whole records compare by their value.
using MenuSaveValue =
    std::variant<std::monostate, std::string, std::int64_t, double, MenuItemModel, MenuCategoryModel, MenuChoice>;
using MenuSaveChange = std::vector<MenuSaveValue>;

class MenuSaves : public std::enable_shared_from_this<MenuSaves> {
 public:
  using Run = std::function<QCoro::Task<std::any>()>;

  // The same key and an equal change: the running save's outcome. A different change of the
  // same key waits until the running one has finished (either way), then runs.
  template <class T>
  QCoro::Task<T> once(std::string key, MenuSaveChange change, std::function<QCoro::Task<T>()> run) {
    return outcomeOf<T>(share(std::move(key), std::move(change), erased<T>(std::move(run))));
  }

  // Whether a save of the key is waiting or running.
  bool holds(const std::string& key) const { return entries_.contains(key); }
  std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    MenuSaveChange change;
    Completer<std::any> saved;
    std::uint64_t serial = 0;
  };

  Completer<std::any> share(std::string key, MenuSaveChange change, Run run);
  static QCoro::Task<void> drive(std::weak_ptr<MenuSaves> self, std::string key, std::uint64_t serial,
                                 std::optional<Completer<std::any>> before, Run run, Completer<std::any> saved);
  void finished(const std::string& key, std::uint64_t serial);

  template <class T>
  static Run erased(std::function<QCoro::Task<T>()> run) {
    return [run = std::move(run)] { return asAny<T>(run); };
  }
  template <class T>
  static QCoro::Task<std::any> asAny(std::function<QCoro::Task<T>()> run) {
    auto running = run();
    if constexpr (std::is_void_v<T>) {
      co_await running;
      co_return std::any{};
    } else {
      co_return std::any(co_await running);
    }
  }
  template <class T>
  static QCoro::Task<T> outcomeOf(Completer<std::any> saved) {
    auto waiting = saved.future();
    std::any value = co_await waiting;
    if constexpr (!std::is_void_v<T>) co_return std::any_cast<T>(std::move(value));
  }

  std::map<std::string, Entry> entries_;
  std::uint64_t nextSerial_ = 0;
};

}  // namespace quorvel

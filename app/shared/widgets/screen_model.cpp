#include "shared/widgets/screen_model.h"

#include "core/providers/provider_container.h"
#include "shared/widgets/provider_scope.h"
#include "shared/widgets/watched.h"

#include <QQuickWindow>

#include <algorithm>

namespace quorvel {

ScreenModel::ScreenModel(QObject* parent) : QObject(parent) {}

ScreenModel::~ScreenModel() {
  // Members unsubscribe as they go; none is told of a container any more.
  for (WatchedBase* member : watched_) member->owner_ = nullptr;
}

void ScreenModel::useContainer(ProviderContainer* container) {
  given_ = container;
  complete_ = true;
  follow();
}

ProviderContainer* ScreenModel::container() const {
  ProviderContainer* found = given_ ? given_ : provider_scope::containerOf(view_.data());
  return found && !found->isDisposed() ? found : nullptr;
}

QQuickItem* ScreenModel::view() const { return view_.data(); }

void ScreenModel::setView(QQuickItem* view) {
  if (view == view_) return;
  viewFrom(view);
  Q_EMIT viewChanged();
  if (complete_) follow();
}

void ScreenModel::viewFrom(QQuickItem* view) {
  QObject::disconnect(windowFollow_);
  view_ = view;
  // Shown in another window (or none): its container may be another.
  if (view) windowFollow_ = connect(view, &QQuickItem::windowChanged, this, [this] { follow(); });
}

void ScreenModel::componentComplete() {
  if (!view_) {
    // Declared inside an item: that item is where the screen is shown.
    for (QObject* up = parent(); up; up = up->parent()) {
      if (auto* item = qobject_cast<QQuickItem*>(up)) {
        viewFrom(item);
        break;
      }
    }
  }
  complete_ = true;
  follow();
}

void ScreenModel::follow() {
  ProviderContainer* found = container();
  if (found != heard_) {
    disposeHeard_ = found ? found->onDisposed([this] { containerDisposed(); }) : DisposeSubscription();
    heard_ = found;
  }
  const std::uint64_t round = ++followRound_;
  // A member's reaction may end the model (its screen closes) or another member, or dispose the
  // container, which follows again from inside this loop.
  const QPointer<ScreenModel> self(this);
  const std::vector<WatchedBase*> members = watched_;
  for (WatchedBase* member : members) {
    if (!self || round != followRound_) return;
    if (std::find(watched_.begin(), watched_.end(), member) != watched_.end()) member->follow(found);
  }
}

void ScreenModel::containerDisposed() {
  // A given container may be destroyed right after: it is not read again.
  if (given_ == heard_) given_ = nullptr;
  heard_ = nullptr;
  follow();
}

void ScreenModel::unwatch(WatchedBase& member) { std::erase(watched_, &member); }

}  // namespace quorvel

/*
 * Resolves which provider container an item uses and calls the subclass's follow() when that may
 * have changed. A given container wins over the window's, and giving null returns to the window's.
 */
#include "shared/widgets/container_item.h"

#include "core/providers/provider_container.h"
#include "shared/widgets/provider_scope.h"

namespace quorvel {

ContainerItem::ContainerItem(QQuickItem* parent) : QQuickItem(parent) {}

void ContainerItem::useContainer(ProviderContainer* container) {
  given_ = container;
  follow();
}

ProviderContainer* ContainerItem::container() const {
  ProviderContainer* found = given_ ? given_ : provider_scope::containerOf(this);
  return found && !found->isDisposed() ? found : nullptr;
}

void ContainerItem::componentComplete() {
  QQuickItem::componentComplete();
  follow();
}

void ContainerItem::itemChange(ItemChange change, const ItemChangeData& value) {
  QQuickItem::itemChange(change, value);
  // Scene changes before completion are skipped, since componentComplete() makes that first call
  // itself.
  if (change == ItemSceneChange && isComponentComplete()) follow();
}

}  // namespace quorvel

#pragma once

#include <QQuickItem>

namespace quorvel {

class ProviderContainer;

// A view model placed in QML that reads the window's provider container. It follows the
// container when given one (tests), when completed, and when shown in another window; the
// subclass re-subscribes in `follow`, reading `container()`.
class ContainerItem : public QQuickItem {
  Q_OBJECT

 public:
  explicit ContainerItem(QQuickItem* parent = nullptr);

  // Tests give the container; in a window the item finds it through the provider scope.
  void useContainer(ProviderContainer* container);
  // The given container, else the window's; null when there is none just now or it is disposed.
  ProviderContainer* container() const;

 protected:
  void componentComplete() override;
  void itemChange(ItemChange change, const ItemChangeData& value) override;
  // Subscribes again when the container may have changed; must tolerate being called with the
  // same container, and with none.
  virtual void follow() = 0;

 private:
  ProviderContainer* given_ = nullptr;
};

}  // namespace quorvel

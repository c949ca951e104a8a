#pragma once

// The base of a screen's view model: a plain object that reads the provider container of the
// window its screen is shown in (or one a test gives it), and subscribes again whenever that
// container may have changed. The screen names itself as the model's `view`; a model declared
// inside an item without one takes that item.

#include "core/providers/provider_container.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <vector>

namespace quorvel {

class WatchedBase;

class ScreenModel : public QObject, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
  // Known to QML without a name of its own, so the tooling knows what every model inherits
  // (`view`). A model names this base with the namespace: the type registrar matches a base by
  // the name as written.
  QML_ANONYMOUS
  Q_PROPERTY(QQuickItem* view READ view WRITE setView NOTIFY viewChanged)

 public:
  explicit ScreenModel(QObject* parent = nullptr);
  ~ScreenModel() override;

  // Tests give the container; on a screen the model finds it through the view's window.
  void useContainer(ProviderContainer* container);
  // The given container, else the view's window's; null when there is none just now or it is disposed.
  ProviderContainer* container() const;

  QQuickItem* view() const;
  void setView(QQuickItem* view);
  // The window the view is shown in, if any: dialogs and toasts open there.
  QQuickWindow* window() const { return view_ ? view_->window() : nullptr; }

  void classBegin() override {}
  void componentComplete() override;

 Q_SIGNALS:
  void viewChanged();

 private:
  // Subscribes again when the container may have changed: every member follows it, in the
  // order declared. Called with the same container again, and with none; a container disposed
  // meanwhile counts as none. Work bound to the container belongs in a ContainerBound member.
  void follow();

  friend class WatchedBase;
  void watch(WatchedBase& member) { watched_.push_back(&member); }
  void unwatch(WatchedBase& member);
  void viewFrom(QQuickItem* view);
  void containerDisposed();

  ProviderContainer* given_ = nullptr;
  QPointer<QQuickItem> view_;
  QMetaObject::Connection windowFollow_;
  std::vector<WatchedBase*> watched_;
  // The container last followed (keyed members subscribe in it), told of here when it is disposed.
  ProviderContainer* heard_ = nullptr;
  DisposeSubscription disposeHeard_;
  // Bumped by each follow: one started inside a member's reaction ends the outer one.
  std::uint64_t followRound_ = 0;
  bool complete_ = false;
};

// The view of a model that may have gone during an await: null once it has.
template <class M>
QQuickItem* viewOf(const QPointer<M>& model) {
  return model ? model->view() : nullptr;
}

}  // namespace quorvel

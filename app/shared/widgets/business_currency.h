#pragma once

#include "core/providers/provider_container.h"

#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

// The restaurant's currency symbol as the kit's QML reads it: from the business settings
// (knownBusinessSettingsProvider) of the window's provider container, as an async fact. An
// invisible item, so it finds its window by itself; while it has no container it is loading.
class BusinessCurrency : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  // AsyncFact::State: Known, Loading or Failed.
  Q_PROPERTY(int state READ state NOTIFY changed)
  Q_PROPERTY(QString symbol READ symbol NOTIFY changed)
  // Off: nothing is read (an icon that does not follow the currency).
  Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)

 public:
  explicit BusinessCurrency(QQuickItem* parent = nullptr);
  ~BusinessCurrency() override;

  int state() const { return state_; }
  QString symbol() const { return symbol_; }
  bool active() const { return active_; }
  void setActive(bool active);

 Q_SIGNALS:
  void changed();
  void activeChanged();

 protected:
  void componentComplete() override;
  void itemChange(ItemChange change, const ItemChangeData& value) override;

 private:
  void follow();
  void show(int state, const QString& symbol);

  ProviderSubscription subscription_;
  ProviderContainer* followed_ = nullptr;
  int state_;
  QString symbol_;
  bool active_ = true;
};

}  // namespace quorvel

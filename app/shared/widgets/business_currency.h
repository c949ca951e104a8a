#pragma once

#include "core/data/business/business_settings_provider.h"
#include "shared/widgets/watched.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

// The restaurant's currency symbol as the kit's QML reads it: from the business settings
// (knownBusinessSettingsProvider) of the container its view's window gives, as an async fact.
// While it has no container it is loading.
class BusinessCurrency : public quorvel::ScreenModel {
  Q_OBJECT
  QML_ELEMENT
  // AsyncFact::State: Known, Loading or Failed.
  Q_PROPERTY(int state READ state NOTIFY changed)
  Q_PROPERTY(QString symbol READ symbol NOTIFY changed)
  // Off: nothing is read (an icon that does not follow the currency).
  Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)

 public:
  explicit BusinessCurrency(QObject* parent = nullptr);
  ~BusinessCurrency() override;

  int state() const { return state_; }
  QString symbol() const { return symbol_; }
  bool active() const { return active_; }
  void setActive(bool active);

 Q_SIGNALS:
  void changed();
  void activeChanged();

 private:
  void show();

  int state_;
  QString symbol_;
  bool active_ = true;
  WatchedKeyed<std::remove_cvref_t<decltype(knownBusinessSettingsProvider)>> settings_{*this, [this] { show(); }};
  // A container gone (or none yet) is loading again.
  ContainerBound loadingWithout_{*this, {}, [this] { show(); }};
};

}  // namespace quorvel

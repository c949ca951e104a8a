#pragma once

#include "core/data/sales/training_mode_provider.h"
#include "shared/widgets/watched.h"

#include <QString>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <optional>
#include <string>

namespace quorvel {

// The brain of the three places that offer Cash In while no day is open: the full Cash In
// screen, the "No business day open" panel and the dashboard strip. One main action: Cash In,
// or in training Leave Training Mode; one flow at a time.
class CashInPlace : public quorvel::ScreenModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(Place place READ place WRITE setPlace NOTIFY changed)
  Q_PROPERTY(bool training READ training NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString message READ message NOTIFY changed)
  Q_PROPERTY(QString businessDayLine READ businessDayLine NOTIFY changed)
  Q_PROPERTY(QString actionLabel READ actionLabel NOTIFY changed)
  Q_PROPERTY(QString actionIcon READ actionIcon NOTIFY changed)
  Q_PROPERTY(bool actionEnabled READ actionEnabled NOTIFY changed)

 public:
  // Not "Screen": the QML tooling reads `CashInPlace.Screen` as the Screen attached object.
  enum Place { FullScreen, Panel, Strip };
  Q_ENUM(Place)

  explicit CashInPlace(QObject* parent = nullptr);
  ~CashInPlace() override;

  Place place() const { return place_; }
  void setPlace(Place place);
  bool training() const { return training_; }
  bool busy() const { return busy_; }
  QString title() const;
  // The screen: "Leave training mode to cash in." in training, else nothing; the panel and the
  // strip: that line, or "Cash in to start taking orders.".
  QString message() const;
  // The screen only: "Business day: Monday 5 Jan" when there are store hours, worked out once,
  // when the screen is built.
  QString businessDayLine() const { return place_ == FullScreen ? businessDayLine_ : QString(); }
  QString actionLabel() const;
  QString actionIcon() const { return training_ ? QString() : QStringLiteral("sun"); }
  // Without a handler while busy, so the action shows disabled.
  bool actionEnabled() const { return !busy_; }

  // Runs Cash In, or leaving training mode; a press while a flow runs does nothing.
  Q_INVOKABLE void press();

 Q_SIGNALS:
  void changed();

 private:
  void trainingChanged();
  void nameBusinessDay(ProviderContainer& container);
  QCoro::Task<void> run();

  Place place_ = FullScreen;
  bool training_ = false;
  bool busy_ = false;
  QString businessDayLine_;
  WatchedOf<decltype(trainingModeProvider)> trainingIn_{*this, trainingModeProvider, [this] { trainingChanged(); }};
  ContainerBound dayNamed_{*this, [this](ProviderContainer& container) { nameBusinessDay(container); }};
};

}  // namespace quorvel

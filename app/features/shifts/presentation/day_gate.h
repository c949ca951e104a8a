#pragma once

#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

namespace quorvel {

// The brain of the full-screen gates that stop work before the business day: store hours not
// set (the owner sets them here; everybody else waits for the owner) and a device that holds
// another restaurant's records. Each has only the sign-out way out; the hours gates leave by
// themselves once the saved settings hold complete hours.
class DayGate : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(Gate gate READ gate WRITE setGate NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString message READ message NOTIFY changed)
  Q_PROPERTY(QString icon READ icon NOTIFY changed)
  Q_PROPERTY(int cardWidth READ cardWidth NOTIFY changed)
  Q_PROPERTY(bool signingOut READ signingOut NOTIFY changed)
  Q_PROPERTY(QString signOutLabel READ signOutLabel CONSTANT)

 public:
  enum Gate { SetStoreHours, StoreHoursRequired, OtherRestaurantDevice };
  Q_ENUM(Gate)

  explicit DayGate(QQuickItem* parent = nullptr);

  Gate gate() const { return gate_; }
  void setGate(Gate gate);
  QString title() const;
  QString message() const;
  QString icon() const;
  int cardWidth() const { return gate_ == SetStoreHours ? 560 : 520; }
  bool signingOut() const { return signingOut_; }
  static QString signOutLabel() { return QStringLiteral("Sign Out"); }

  // The shared sign-out: asks, then signs out through the app wrapper's runner.
  Q_INVOKABLE void signOut();

 Q_SIGNALS:
  void changed();

 private:
  QCoro::Task<void> runSignOut();

  Gate gate_ = StoreHoursRequired;
  bool signingOut_ = false;
};

}  // namespace quorvel

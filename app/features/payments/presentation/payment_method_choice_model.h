/*
 * Holds the choice between two payment tiles as one integer that QML can read and write. Both
 * selected flags compare against that integer, so the tiles can never be selected together.
 */
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

// "Paid by": the two tiles and the error a submit shows while neither is chosen.
class PaymentMethodChoiceModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(int method READ method WRITE setMethod NOTIFY changed)
  Q_PROPERTY(QString label READ label CONSTANT)
  Q_PROPERTY(QString cashLabel READ cashLabel CONSTANT)
  Q_PROPERTY(QString cardLabel READ cardLabel CONSTANT)
  Q_PROPERTY(bool cashSelected READ cashSelected NOTIFY changed)
  Q_PROPERTY(bool cardSelected READ cardSelected NOTIFY changed)
  Q_PROPERTY(QString error READ error NOTIFY changed)
 public:
  // The values of PaymentMethod, and none.
  enum Method { NoMethod = -1, Cash = 0, Card = 1 };
  Q_ENUM(Method)

  explicit PaymentMethodChoiceModel(QObject* parent = nullptr) : QObject(parent) {}

  int method() const { return method_; }
  void setMethod(int method);
  static QString label() { return QStringLiteral("Paid by"); }
  static QString cashLabel() { return QStringLiteral("Cash"); }
  static QString cardLabel() { return QStringLiteral("Card"); }
  bool cashSelected() const { return method_ == Cash; }
  bool cardSelected() const { return method_ == Card; }
  QString error() const;

 Q_SIGNALS:
  // Notifies for the method, both selected flags and the error, so their bindings are read again
  // together.
  void changed();

 private:
  // Neither tile is selected at first, and setMethod returns here for a number that is neither
  // Cash nor Card.
  int method_ = NoMethod;
};

}  // namespace quorvel

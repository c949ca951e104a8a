#pragma once

#include "shared/widgets/row_list.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <memory>

namespace quorvel {

// A quick amount's chip, keyed by its amount.
struct CashChip {
  QString label;  // "£20.00"
  std::int64_t pence = 0;
  bool selected = false;
  bool operator==(const CashChip&) const = default;
};

// The cash received field's decisions: its error (shown at all times, and failing the form),
// "Exact" and the quick amounts, each selected only on its own amount, and the text a chip fills in.
class CashReceivedFieldModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString text READ text WRITE setText NOTIFY changed)
  Q_PROPERTY(double duePence READ duePence WRITE setDuePence NOTIFY changed)
  Q_PROPERTY(QString currencySymbol READ currencySymbol WRITE setCurrencySymbol NOTIFY changed)
  Q_PROPERTY(QString label READ label CONSTANT)
  Q_PROPERTY(QString exactLabel READ exactLabel CONSTANT)
  Q_PROPERTY(QString liveError READ liveError NOTIFY changed)
  Q_PROPERTY(bool exactSelected READ exactSelected NOTIFY changed)
  // Roles label, pence (a number) and selected per quick amount.
  Q_PROPERTY(quorvel::RowListModel* chips READ chips CONSTANT)
 public:
  explicit CashReceivedFieldModel(QObject* parent = nullptr);
  ~CashReceivedFieldModel() override;

  QString text() const { return text_; }
  void setText(const QString& text);
  // Whole pence; a number, since QML cannot assign a 64-bit integer property.
  double duePence() const { return double(duePence_); }
  void setDuePence(double pence);
  QString currencySymbol() const { return symbol_; }
  void setCurrencySymbol(const QString& symbol);

  static QString label() { return QStringLiteral("Cash received"); }
  static QString exactLabel() { return QStringLiteral("Exact"); }
  QString liveError() const;
  bool exactSelected() const;
  RowList<CashChip>* chips() const { return chips_.get(); }

  // "12.50" for 1250: the text a chip writes into the field.
  Q_INVOKABLE static QString fillText(double pence);

 Q_SIGNALS:
  void changed();

 private:
  void showChips();

  QString text_;
  qint64 duePence_ = 0;
  QString symbol_;
  std::unique_ptr<RowList<CashChip>> chips_;
};

}  // namespace quorvel

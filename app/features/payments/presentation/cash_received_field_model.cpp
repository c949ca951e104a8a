#include "features/payments/presentation/cash_received_field_model.h"

#include "core/format/money_format.h"
#include "core/sales_domain/cash_received.h"
#include "core/format/money.h"

#include <QVariantMap>

#include <cmath>

namespace quorvel {

void CashReceivedFieldModel::setText(const QString& text) {
  if (text_ == text) return;
  text_ = text;
  Q_EMIT changed();
}

void CashReceivedFieldModel::setDuePence(double pence) {
  const auto whole = std::isfinite(pence) && std::abs(pence) < 1e15 ? qint64(std::llround(pence)) : 0;
  if (duePence_ == whole) return;
  duePence_ = whole;
  Q_EMIT changed();
}

void CashReceivedFieldModel::setCurrencySymbol(const QString& symbol) {
  if (symbol_ == symbol) return;
  symbol_ = symbol;
  Q_EMIT changed();
}

QString CashReceivedFieldModel::liveError() const {
  return cashReceivedProblem(symbol_, text_, duePence_).value_or(QString());
}

bool CashReceivedFieldModel::exactSelected() const { return cashReceivedPenceOf(text_) == duePence_; }

QVariantList CashReceivedFieldModel::chips() const {
  const std::optional<std::int64_t> typed = cashReceivedPenceOf(text_);
  QVariantList list;
  for (const std::int64_t pence : quickCashAmountsPence(duePence_)) {
    list.append(QVariantMap{{QStringLiteral("label"), formatMoney(double(pence) / 100.0, symbol_)},
                            {QStringLiteral("pence"), double(pence)},
                            {QStringLiteral("selected"), typed == pence}});
  }
  return list;
}

QString CashReceivedFieldModel::fillText(double pence) {
  return QString::fromStdString(Money::text(std::round(pence) / 100.0));
}

}  // namespace quorvel

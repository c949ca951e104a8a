/*
 * Turns the typed text, the amount due and the currency symbol into the field's error, its "Exact"
 * state and its quick amount chips. Each setter stores its input and emits changed only when the
 * value differs. The constructor ties that signal to showChips, which rebuilds the chips, while
 * the error and the "Exact" state are worked out on each read.
 */
#include "features/payments/presentation/cash_received_field_model.h"

#include "core/format/money_format.h"
#include "core/sales_domain/cash_received.h"
#include "core/format/money.h"


#include <cmath>

namespace quorvel {

void CashReceivedFieldModel::setText(const QString& text) {
  if (text_ == text) return;
  text_ = text;
  Q_EMIT changed();
}

void CashReceivedFieldModel::setDuePence(double pence) {
  // NaN, an infinity or a magnitude of 1e15 or more becomes 0, because llround gives no defined
  // result outside its range. 1250.4 becomes 1250.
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

// Text that yields no amount is an empty optional, which never equals the amount due, not even a
// due of 0.
bool CashReceivedFieldModel::exactSelected() const { return cashReceivedPenceOf(text_) == duePence_; }

CashReceivedFieldModel::CashReceivedFieldModel(QObject* parent)
    : QObject(parent),
      chips_(std::make_unique<RowList<CashChip>>(
          std::vector<RowRole<CashChip>>{{"label", [](const CashChip& chip) { return QVariant(chip.label); }},
                                         {"pence", [](const CashChip& chip) { return QVariant(double(chip.pence)); }},
                                         {"selected", [](const CashChip& chip) { return QVariant(chip.selected); }}},
          [](const CashChip& chip) { return QString::number(chip.pence); }, this)) {
  // The text, the amount due and the symbol each tell `changed` when set.
  connect(this, &CashReceivedFieldModel::changed, this, &CashReceivedFieldModel::showChips);
  showChips();
}

void CashReceivedFieldModel::showChips() {
  const std::optional<std::int64_t> typed = cashReceivedPenceOf(text_);
  std::vector<CashChip> chips;
  for (const std::int64_t pence : quickCashAmountsPence(duePence_))
    chips.push_back({formatMoney(double(pence) / 100.0, symbol_), pence, typed == pence});
  chips_->replace(std::move(chips));
}

CashReceivedFieldModel::~CashReceivedFieldModel() = default;

QString CashReceivedFieldModel::fillText(double pence) {
  // Stray fractions of a penny are rounded off before the division to pounds.
  return QString::fromStdString(Money::text(std::round(pence) / 100.0));
}

}  // namespace quorvel

/*
 * Keeps what was typed in the payment dialog apart from a form that exists only while the business
 * settings are known. Setters store an edit and call sync(), which copies the stored values into
 * the form, refills the chips and breakdown and emits changed. confirm() lets the form decide,
 * then either completes the answer or signals what stands in the way. The answer is completed
 * once, so both places that complete it check first.
 */
#include "features/table_service/presentation/session_payment_model.h"

#include "core/data/business/business_settings_provider.h"
#include "core/format/money_format.h"
#include "core/providers/known.h"
#include "core/providers/providers.h"
#include "shared/widgets/payment_controls.h"
#include "features/table_service/presentation/table_details_model.h"
#include "shared/widgets/app_notify.h"

namespace quorvel {

SessionPaymentModel::SessionPaymentModel(ProviderContainer* container, const PaymentAsk& ask, QObject* parent)
    : ScreenModel(parent),
      tableName_(ask.tableName),
      orderCount_(ask.orderCount),
      subtotal_(ask.subtotal),
      discountLimit_(ask.discountLimit),
      chips_(std::make_unique<RowList<SessionPaymentForm::Chip>>(
          std::vector<RowRole<SessionPaymentForm::Chip>>{
              {"label", [](const SessionPaymentForm::Chip& chip) { return QVariant(chip.label); }},
              {"selected", [](const SessionPaymentForm::Chip& chip) { return QVariant(chip.selected); }}},
          [](const SessionPaymentForm::Chip& chip) { return chip.label; }, this)),
      breakdown_(newBillBreakdownList(this)) {
  // Members are all built by now, settingsIn_ and both lists included, so a settings callback
  // finds everything that sync() touches.
  useContainer(container);
}

// Without this, a caller still awaiting the answer would get none once the model is gone.
SessionPaymentModel::~SessionPaymentModel() { closeUnanswered(); }

void SessionPaymentModel::closeUnanswered() {
  if (!answer_.isCompleted()) answer_.complete(std::nullopt);
}

void SessionPaymentModel::settingsArrived() {
  const AsyncValue<BusinessSettings>& settings = settingsIn_.value();
  showAsyncValue(settingsFact_, settings, [](const BusinessSettings&) { return QVariant(true); });
  // Settings that stop being known drop the form too; ready() turns false and confirm() does
  // nothing until they are back.
  if (knownFact(settings).isKnown()) settings_ = settings.value();
  else settings_.reset();
  if (settings_)
    form_.emplace(std::size_t(orderCount_), subtotal_, discountLimit_, *settings_);
  else
    form_.reset();
  sync();
}

void SessionPaymentModel::sync() {
  if (form_) {
    // Copied before the chips and charges are read, since both come from the form.
    form_->discountText = discountText_;
    form_->cashText = cashText_;
    form_->bagCount = bagCount_;
    form_->method = method_;
  }
  chips_->replace(form_ ? form_->discountChips() : std::vector<SessionPaymentForm::Chip>{});
  breakdown_->replace(form_ ? billBreakdownLines(form_->charges(), bagCount_, currencySymbol())
                            : std::vector<BillBreakdownLine>{});
  Q_EMIT changed();
}

QString SessionPaymentModel::title() const { return TableServiceTexts::paymentTitle(tableName_); }

void SessionPaymentModel::setDiscountText(const QString& text) {
  if (text == discountText_) return;
  discountText_ = text;
  sync();
}

QString SessionPaymentModel::discountError() const {
  return form_ ? form_->discountProblem().value_or(QString()) : QString();
}

void SessionPaymentModel::setBagCount(int count) {
  // A negative count is ignored, not cut to zero: -1 while 2 bags are set leaves 2.
  if (count < 0 || count == bagCount_) return;
  bagCount_ = count;
  sync();
}

QString SessionPaymentModel::bagFeeText() const {
  return settings_ ? formatMoney(settings_->bagFeePerBag, currencySymbol()) : QString();
}

void SessionPaymentModel::setMethod(int method) {
  std::optional<PaymentMethod> chosen;
  // The range is checked before the cast. A number outside it, such as NoMethod's -1, clears the
  // choice.
  if (method >= 0 && std::size_t(method) < EnumNames<PaymentMethod>::names.size()) chosen = PaymentMethod(method);
  if (chosen == method_) return;
  method_ = chosen;
  sync();
}

void SessionPaymentModel::setCashText(const QString& text) {
  if (text == cashText_) return;
  cashText_ = text;
  sync();
}

qint64 SessionPaymentModel::totalPence() const { return form_ ? form_->charges().totalPence() : 0; }

QString SessionPaymentModel::currencySymbol() const {
  return settings_ ? QString::fromStdString(settings_->currencySymbol) : QString();
}

void SessionPaymentModel::pickChip(int index) {
  if (!form_) return;
  const auto chips = form_->discountChips();
  if (index < 0 || index >= int(chips.size())) return;
  form_->pickChip(chips[std::size_t(index)]);
  // Picking a chip can change the form's own text. It is copied back first, or sync() would
  // overwrite it with the old text.
  discountText_ = form_->discountText;
  sync();
}

void SessionPaymentModel::retry() {
  if (ProviderContainer* followed = container()) followed->invalidate(businessSettingsProvider);
}

void SessionPaymentModel::confirm(QQuickItem* context) {
  if (!form_ || answer_.isCompleted()) return;
  const SessionPaymentForm::Completion completion = form_->complete();
  if (const auto* result = std::get_if<SessionPaymentResult>(&completion)) {
    // Completed before finished goes out, so a dialog that closes on that signal finds the answer
    // given and closeUnanswered() leaves it alone.
    answer_.complete(*result);
    Q_EMIT finished();
  } else if (std::holds_alternative<SessionPaymentForm::ShowDiscountField>(completion)) {
    Q_EMIT showDiscountField();
  } else {
    // The remaining outcome is a toast. Without a context only the signal carries its text.
    const QString text = std::get<SessionPaymentForm::Toast>(completion).text;
    if (context) showAppError(context, text);
    Q_EMIT toastRequested(text);
  }
}

}  // namespace quorvel

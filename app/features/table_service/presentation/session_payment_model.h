#pragma once

// The decisions behind SessionPaymentDialog.qml over the payment form: the settings while they
// load, the discount chips and field, bags, the method, the cash field and the charges, and what
// "Complete Payment" does (answer the payment, bring the discount field into view, or a toast).
// The answer is typed: whoever opened the dialog awaits answer(), which gives the payment confirmed
// or nothing once the dialog closed without one.

#include "core/data/business/business_settings.h"
#include "core/data/business/business_settings_provider.h"
#include "core/providers/async_value.h"
#include "core/providers/completer.h"
#include "core/providers/provider_container.h"
#include "features/table_service/presentation/table_service_texts.h"
#include "features/tables/services/session_payment_form.h"
#include "shared/widgets/async_data_view.h"
#include "shared/widgets/payment_controls.h"
#include "shared/widgets/row_list.h"
#include "shared/widgets/screen_model.h"
#include "shared/widgets/watched.h"

#include <QObject>
#include <QQuickItem>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

struct PaymentAsk;

class SessionPaymentModel : public quorvel::ScreenModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Given by the table details.")
  Q_PROPERTY(quorvel::AsyncFact* settingsFact READ settingsFact CONSTANT)
  Q_PROPERTY(bool ready READ ready NOTIFY changed)
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QString message READ message NOTIFY changed)
  Q_PROPERTY(bool showsDiscount READ showsDiscount NOTIFY changed)
  Q_PROPERTY(quorvel::RowListModel* chips READ chips CONSTANT)
  Q_PROPERTY(QString discountText READ discountText WRITE setDiscountText NOTIFY changed)
  Q_PROPERTY(QString discountError READ discountError NOTIFY changed)
  Q_PROPERTY(bool showsBags READ showsBags NOTIFY changed)
  Q_PROPERTY(int bagCount READ bagCount WRITE setBagCount NOTIFY changed)
  Q_PROPERTY(QString bagFeeText READ bagFeeText NOTIFY changed)
  Q_PROPERTY(int method READ method WRITE setMethod NOTIFY changed)
  Q_PROPERTY(bool showsCash READ showsCash NOTIFY changed)
  Q_PROPERTY(QString cashText READ cashText WRITE setCashText NOTIFY changed)
  Q_PROPERTY(double totalPence READ totalPenceNumber NOTIFY changed)
  Q_PROPERTY(QString currencySymbol READ currencySymbol NOTIFY changed)
  Q_PROPERTY(quorvel::RowListModel* breakdown READ breakdown CONSTANT)
  Q_PROPERTY(quorvel::TableServiceTexts* texts READ texts CONSTANT)

 public:
  enum Method { NoMethod = -1, Cash = int(PaymentMethod::cash), Card = int(PaymentMethod::card) };
  Q_ENUM(Method)

  SessionPaymentModel(ProviderContainer* container, const PaymentAsk& ask, QObject* parent = nullptr);
  ~SessionPaymentModel() override;

  AsyncFact* settingsFact() { return &settingsFact_; }
  bool ready() const { return form_.has_value(); }
  QString title() const;
  QString message() const { return form_ ? form_->message() : QString(); }
  bool showsDiscount() const { return form_ && form_->showsDiscount(); }
  // The discount presets: label, selected.
  RowList<SessionPaymentForm::Chip>* chips() const { return chips_.get(); }
  QString discountText() const { return discountText_; }
  void setDiscountText(const QString& text);
  QString discountError() const;
  bool showsBags() const { return form_ && form_->showsBags(); }
  int bagCount() const { return int(bagCount_); }
  void setBagCount(int count);
  QString bagFeeText() const;
  int method() const { return method_ ? int(*method_) : NoMethod; }
  void setMethod(int method);
  bool showsCash() const { return method_ == PaymentMethod::cash; }
  QString cashText() const { return cashText_; }
  void setCashText(const QString& text);
  qint64 totalPence() const;
  double totalPenceNumber() const { return double(totalPence()); }
  QString currencySymbol() const;
  BillBreakdownList* breakdown() const { return breakdown_.get(); }
  TableServiceTexts* texts() const { return texts_; }

  Q_INVOKABLE void pickChip(int index);
  Q_INVOKABLE void retry();
  // "Complete Payment": gives the answer and emits finished, or emits showDiscountField, or shows
  // a toast over `context` (and emits toastRequested).
  Q_INVOKABLE void confirm(QQuickItem* context = nullptr);

  // The payment confirmed, or nothing when the dialog closed (or this model went) without one.
  QCoro::Task<std::optional<SessionPaymentResult>> answer() const { return answer_.future(); }
  // The dialog has closed: an answer not given by now is nothing.
  void closeUnanswered();

 Q_SIGNALS:
  void changed();
  void finished();
  void showDiscountField();
  void toastRequested(const QString& text);

 private:
  void settingsArrived();
  void sync();

  QString tableName_;
  int orderCount_;
  double subtotal_;
  double discountLimit_;
  AsyncFact settingsFact_;
  std::optional<BusinessSettings> settings_;
  std::optional<SessionPaymentForm> form_;
  // Kept apart from the form so a settings change keeps what was typed.
  QString discountText_;
  QString cashText_;
  std::int64_t bagCount_ = 0;
  std::optional<PaymentMethod> method_;
  Completer<std::optional<SessionPaymentResult>> answer_;
  std::unique_ptr<RowList<SessionPaymentForm::Chip>> chips_;
  std::unique_ptr<BillBreakdownList> breakdown_;
  TableServiceTexts* texts_ = new TableServiceTexts(this);
  WatchedOf<decltype(knownBusinessSettingsProvider)> settingsIn_{*this, knownBusinessSettingsProvider,
                                                                [this] { settingsArrived(); }};
};

}  // namespace quorvel

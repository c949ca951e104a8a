// The questions of the table details in a real window: the payment, close-choice and
// confirmation dialogs of this module.
#include "features/table_service/presentation/close_choice_model.h"
#include "features/table_service/presentation/session_payment_model.h"
#include "features/table_service/presentation/table_details_model.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/provider_scope.h"

#include <memory>

namespace quorvel {

namespace {

// Deletes a QObject once control is back in the event loop, not on the spot, so handlers still
// running on a model when its coroutine ends can finish first.
struct LaterDelete {
  void operator()(QObject* object) const {
    if (object) object->deleteLater();
  }
};

// Parameters are taken by value because the coroutine goes on after its caller has moved on, when
// a reference could dangle. The QPointer turns null if the item is destroyed.
QCoro::Task<std::optional<SessionPaymentResult>> askPayment(QPointer<QQuickItem> context, PaymentAsk ask) {
  if (!context) co_return std::nullopt;
  // Owned by this coroutine across the whole wait; the dialog's properties carry only a plain
  // pointer.
  std::unique_ptr<SessionPaymentModel, LaterDelete> model(
      new SessionPaymentModel(provider_scope::containerOf(context), ask));
  QVariantMap properties{{QStringLiteral("model"), QVariant::fromValue(static_cast<QObject*>(model.get()))}};
  auto showing = showAppDialog(context, {QStringLiteral("Quorvel.TableService"), QStringLiteral("SessionPaymentDialog")}, properties);
  co_await showing;
  // Must come before the wait for the answer: a dialog dismissed without a payment would otherwise
  // leave that wait without an end. After a confirmed payment it changes nothing.
  model->closeUnanswered();
  auto answer = model->answer();
  co_return co_await answer;
}

QCoro::Task<CloseChoice> askCloseChoice(QPointer<QQuickItem> context, CloseChoiceAsk ask) {
  if (!context) co_return CloseChoice::none;
  std::unique_ptr<SessionCloseChoiceModel, LaterDelete> model(new SessionCloseChoiceModel(std::move(ask)));
  QVariantMap properties{{QStringLiteral("model"), QVariant::fromValue(static_cast<QObject*>(model.get()))}};
  auto showing = showAppDialog(context, {QStringLiteral("Quorvel.TableService"), QStringLiteral("SessionCloseChoiceDialog")}, properties);
  // Here the choice comes back as the dialog's own result, which may be empty, and not through the
  // model as in askPayment().
  const std::optional<QVariant> answer = co_await showing;
  co_return closeChoiceOf(answer);
}

QCoro::Task<bool> askConfirm(QPointer<QQuickItem> context, RiskQuestion question) {
  if (!context) co_return false;
  QVariantMap properties{{QStringLiteral("title"), question.title},
                         {QStringLiteral("message"), question.message},
                         {QStringLiteral("confirmLabel"), question.confirmLabel},
                         {QStringLiteral("cancelLabel"), TableServiceTexts::cancel()},
                         {QStringLiteral("icon"), question.icon},
                         {QStringLiteral("risky"), false}};
  auto showing = showAppDialog(context, {QStringLiteral("Quorvel.Kit"), QStringLiteral("AppConfirmationDialog")}, properties);
  const std::optional<QVariant> answer = co_await showing;
  // A dialog closed without a result counts as a no; the first test also guards the dereference.
  co_return answer && answer->toBool();
}

}  // namespace

// Only fills in the functions; a dialog opens when one of them is called with a live context.
TableDetailsAsks windowAsks() {
  TableDetailsAsks asks;
  asks.payment = askPayment;
  asks.closeChoice = askCloseChoice;
  asks.confirm = askConfirm;
  return asks;
}

}  // namespace quorvel

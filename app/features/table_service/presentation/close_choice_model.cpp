/*
 * Backs the dialog shown when a table still has unpaid orders. The void question is worked out
 * once, at construction. Taking payment only emits an answer, while voiding runs a coroutine under
 * a busy flag and answers when it worked; closeChoiceOf maps the emitted number back to a choice.
 */
#include "features/table_service/presentation/close_choice_model.h"

#include "features/tables/models/table_details.h"
#include "shared/widgets/void_feedback.h"

namespace quorvel {

SessionCloseChoiceModel::SessionCloseChoiceModel(CloseChoiceAsk ask, QObject* parent)
    : QObject(parent), ask_(std::move(ask)), question_(voidOrdersCheck(ask_.unpaid, ask_.currencySymbol)) {}

QString SessionCloseChoiceModel::message() const {
  return QString::fromStdString(unpaidOrdersMessage(ask_.unpaid.size()));
}

QString SessionCloseChoiceModel::formNote() const {
  return ask_.mayTakePayment ? QString()
                             : TableServiceTexts::memberNotActiveAskOwner();
}

void SessionCloseChoiceModel::takePayment() {
  // Payment is ignored while a void is running, so the two can't both answer.
  if (!ask_.mayTakePayment || busy_) return;
  Q_EMIT finished(TakePayment);
}

void SessionCloseChoiceModel::voidAll(const QString& reason, QQuickItem* context) {
  voidAllNow(reason, AppNotifier::forItem(context));
}

QCoro::Task<void> SessionCloseChoiceModel::voidAllNow(QString reason, AppNotifier notifier) {
  if (!ask_.voidAll || busy_) co_return;
  QPointer<SessionCloseChoiceModel> self(this);
  busy_ = true;
  Q_EMIT busyChanged();
  auto voiding = ask_.voidAll(reason.trimmed(), notifier);
  const bool voided = co_await voiding;
  // The model may be destroyed while the void runs.
  if (!self) co_return;
  busy_ = false;
  Q_EMIT busyChanged();
  if (voided) Q_EMIT finished(VoidedAll);
}

CloseChoice closeChoiceOf(const std::optional<QVariant>& answer) {
  // No answer, an invalid one and an unknown number all count as nothing chosen.
  if (!answer || !answer->isValid()) return CloseChoice::none;
  switch (answer->toInt()) {
    case SessionCloseChoiceModel::TakePayment: return CloseChoice::takePayment;
    case SessionCloseChoiceModel::VoidedAll: return CloseChoice::voidedAll;
    default: return CloseChoice::none;
  }
}

}  // namespace quorvel

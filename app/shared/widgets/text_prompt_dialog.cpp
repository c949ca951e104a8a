/*
 * Asks for a line of text in a dialog and runs the caller's operation on it. showTextPromptDialog
 * keeps a TextPromptModel in its own coroutine frame and hands the dialog a pointer to it.
 * Submitting through that model starts submitNow, which keeps the busy flag up while the operation
 * runs and lowers it on success or failure.
 */
#include "shared/widgets/text_prompt_dialog.h"

#include "shared/widgets/field_lengths.h"

#include "core/errors/error_messages.h"
#include "core/reporting/error_reporter.h"

namespace quorvel {

QString promptError(const QString& text, const QString& emptyText, int limit, const QString& tooLongText) {
  // Spaces at the ends count neither as text nor towards the limit: with limit 5, " hello "
  // passes.
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return emptyText;
  if (limit > 0 && trimmed.size() > limit) return tooLongText;
  return {};
}

void TextPromptModel::setBusy(bool busy) {
  if (busy_ == busy) return;
  busy_ = busy;
  Q_EMIT busyChanged();
}

void TextPromptModel::submit(QObject* dialog, const QString& text) {
  submitNow(qobject_cast<DialogResult*>(dialog), text);
}

// submit drops the returned task and the coroutine runs on without it, so both arguments are taken
// by value: a reference to the text could dangle after the first suspension.
QCoro::Task<void> TextPromptModel::submitNow(QPointer<DialogResult> dialog, QString text) {
  if (busy_ || !submit_) co_return;
  // The model may be destroyed while the operation is awaited, so it is touched afterwards only
  // through this pointer.
  QPointer<TextPromptModel> self(this);
  setBusy(true);
  // A copy in this frame keeps the callable, and whatever it captured, alive even if the model and
  // its submit_ go during the await.
  auto submit = submit_;
  try {
    auto submitting = submit(dialog, text);
    co_await std::move(submitting);
  } catch (...) {
    if (self) self->setBusy(false);
    // Nobody above a key press handles it; the submit should have run its own run step.
    ErrorReporter::reportUnexpected(std::current_exception(), QString(), QStringLiteral("text prompt"));
    co_return;
  }
  if (self) self->setBusy(false);
}

QCoro::Task<std::optional<QVariant>> showTextPromptDialog(QPointer<QQuickItem> context, QString submitLabel,
                                                          QString fieldLabel, QString emptyText, PromptSubmit submit,
                                                          QString title, TextPromptOptions options,
                                                          QString message) {
  // Lives until the dialog has given its result, since the properties below carry its bare
  // address.
  TextPromptModel prompt(std::move(submit));
  if (options.riskyAction) {
    if (AppAction* action = options.riskyAction(&prompt)) {
      // An action without a parent goes with the prompt; one that has a parent keeps its owner.
      if (!action->parent()) action->setParent(&prompt);
      prompt.setRiskyAction(action);
    }
  }
  // A given limit decides maxLength and overrides options.maxLength; without one, limit is 0,
  // which promptError takes as no limit.
  const QVariantMap properties{{QStringLiteral("prompt"), QVariant::fromValue(&prompt)},
                               {QStringLiteral("title"), title},
                               {QStringLiteral("message"), message},
                               {QStringLiteral("submitLabel"), submitLabel},
                               {QStringLiteral("fieldLabel"), fieldLabel},
                               {QStringLiteral("emptyText"), emptyText},
                               {QStringLiteral("hintText"), options.hintText},
                               {QStringLiteral("initialText"), options.initialText},
                               {QStringLiteral("maxLength"),
                                options.limit ? fieldLength(*options.limit) : options.maxLength.value_or(32767)},
                               {QStringLiteral("limit"), options.limit ? options.limit->characters : 0},
                               {QStringLiteral("tooLongText"), options.limit ? textLimitMessage(*options.limit) : QString()},
                               {QStringLiteral("capitalizeWords"), options.capitalizeWords}};
  auto asking = showAppDialog(context, {QStringLiteral("Quorvel.Kit"), QStringLiteral("TextPromptDialog")}, properties);
  co_return co_await std::move(asking);
}

}  // namespace quorvel

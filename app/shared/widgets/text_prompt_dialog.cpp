#include "shared/widgets/text_prompt_dialog.h"

#include "core/errors/error_messages.h"
#include "core/reporting/error_reporter.h"

namespace quorvel {

QString promptError(const QString& text, const QString& emptyText) {
  return text.trimmed().isEmpty() ? emptyText : QString();
}

void TextPromptModel::setBusy(bool busy) {
  if (busy_ == busy) return;
  busy_ = busy;
  Q_EMIT busyChanged();
}

void TextPromptModel::submit(QObject* dialog, const QString& text) {
  submitNow(qobject_cast<DialogResult*>(dialog), text);
}

QCoro::Task<void> TextPromptModel::submitNow(QPointer<DialogResult> dialog, QString text) {
  if (busy_ || !submit_) co_return;
  QPointer<TextPromptModel> self(this);
  setBusy(true);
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
  TextPromptModel prompt(std::move(submit));
  if (options.riskyAction) {
    if (AppAction* action = options.riskyAction(&prompt)) {
      if (!action->parent()) action->setParent(&prompt);
      prompt.setRiskyAction(action);
    }
  }
  const QVariantMap properties{{QStringLiteral("prompt"), QVariant::fromValue(&prompt)},
                               {QStringLiteral("title"), title},
                               {QStringLiteral("message"), message},
                               {QStringLiteral("submitLabel"), submitLabel},
                               {QStringLiteral("fieldLabel"), fieldLabel},
                               {QStringLiteral("emptyText"), emptyText},
                               {QStringLiteral("hintText"), options.hintText},
                               {QStringLiteral("initialText"), options.initialText},
                               {QStringLiteral("maxLength"), options.maxLength.value_or(32767)},
                               {QStringLiteral("capitalizeWords"), options.capitalizeWords}};
  auto asking = showAppDialog(context, {QStringLiteral("Quorvel.Kit"), QStringLiteral("TextPromptDialog")}, properties);
  co_return co_await std::move(asking);
}

}  // namespace quorvel

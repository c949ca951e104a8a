/*
 * Asks for a name in a text prompt and saves it through the request's callback. showNameDialog()
 * gives submitName() to the prompt as its submit step; that step closes the dialog with the name
 * once the save has succeeded, and the name then comes back as the prompt's answer.
 */
#include "features/settings/presentation/name_dialog.h"

#include "features/auth/models/account_forms.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_notify.h"
#include "shared/widgets/text_prompt_dialog.h"

namespace quorvel {

QCoro::Task<void> submitName(QPointer<QQuickItem> context, QPointer<DialogResult> dialog, NameDialogRequest request,
                             QString typed) {
  const QString name = typed.trimmed();
  // Tested before the name check, so an unchanged name just dismisses the dialog, even one the
  // check would refuse.
  if (name == request.initialName.trimmed()) {
    if (dialog) dialog->dismiss();
    co_return;
  }
  if (const auto problem = displayNameProblem(name)) {
    showAppError(context, *problem);
    // The dialog stays open, so the typed name can be corrected.
    co_return;
  }
  auto save = request.save;
  AppNotifier::Work work = [save, name] { return save(name); };
  const QString success = request.successText ? request.successText(name) : QString();
  auto running = runAndReport(context, std::move(work), request.failureText,
                              success.isEmpty() ? std::nullopt : std::optional<QString>(success));
  const bool saved = co_await std::move(running);
  // A failed save leaves the dialog open for another try.
  if (saved && dialog) dialog->close(name);
}

QCoro::Task<std::optional<QString>> showNameDialog(QPointer<QQuickItem> context, NameDialogRequest request) {
  const QString initial = request.initialName.trimmed();
  // Holds its own copy of the request, as submitting may happen more than once while the dialog is
  // open.
  PromptSubmit submit = [context, request](QPointer<DialogResult> dialog, QString text) {
    return submitName(context, dialog, request, text);
  };
  TextPromptOptions options;
  options.initialText = initial;
  options.limit = textLimits::personName;
  options.capitalizeWords = true;
  auto asking = showTextPromptDialog(context, QStringLiteral("Save"), QStringLiteral("Name"),
                                     QStringLiteral("Enter a name"), std::move(submit), request.title,
                                     std::move(options), request.message);
  const std::optional<QVariant> answer = co_await std::move(asking);
  if (!answer || answer->toString().isEmpty()) co_return std::nullopt;
  co_return answer->toString();
}

}  // namespace quorvel

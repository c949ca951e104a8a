/*
 * Asks for a category name in a text prompt and gives back the id of the category created from it.
 * Submitting runs createCategoryFromPrompt, which closes the dialog with the new id as its result;
 * promptNewCategory waits for that result and turns it into an optional string.
 */
#include "features/menu/presentation/new_category_prompt.h"

#include "core/providers/providers.h"
#include "features/menu/providers/menu_providers.h"
#include "shared/widgets/app_notify.h"
#include "shared/widgets/text_prompt_dialog.h"

#include <memory>

namespace quorvel {
namespace {

QCoro::Task<void> createCategoryFromPrompt(std::shared_ptr<MenuCategoryNotifier> categories, AppNotifier notifier,
                                           QPointer<DialogResult> dialog, QString text) {
  // Shared between this coroutine and the work handed to the notifier: the work writes the id, and
  // it is read here once run reports success.
  auto id = std::make_shared<std::string>();
  AppNotifier::Work work = [categories, id, text]() -> QCoro::Task<void> {
    *id = co_await categories->createCategory(text.toStdString());
  };
  const bool created = co_await notifier.run(std::move(work), QStringLiteral("Couldn't add the category. Try again."));
  // The QPointer turns null if the dialog is destroyed during the wait, though the category has
  // been created by then.
  if (created && dialog) dialog->close(QString::fromStdString(*id));
}

}  // namespace

QCoro::Task<std::optional<std::string>> promptNewCategory(QPointer<QQuickItem> context, ProviderContainer* container) {
  if (!context || !container) co_return std::nullopt;
  std::shared_ptr<MenuCategoryNotifier> categories = container->read(menuCategoriesProvider.notifier());
  const AppNotifier notifier = AppNotifier::forItem(context);
  PromptSubmit submit = [categories, notifier](QPointer<DialogResult> dialog, QString text) {
    return createCategoryFromPrompt(categories, notifier, std::move(dialog), std::move(text));
  };
  TextPromptOptions options;
  options.hintText = QStringLiteral("e.g. Starters");
  options.capitalizeWords = true;
  const std::optional<QVariant> answer =
      co_await showTextPromptDialog(context, QStringLiteral("Add"), QStringLiteral("Category Name"),
                                    QStringLiteral("Enter a category name."), std::move(submit),
                                    QStringLiteral("New Category"), std::move(options));
  if (!answer || answer->toString().isEmpty()) co_return std::nullopt;
  co_return answer->toString().toStdString();
}

}  // namespace quorvel

/*
 * Leads a cash in from the question to the closing toast. The provider container is found through
 * the item, and gives the action and, if there is a calendar, the day to preview; after a yes the
 * action runs through the notifier. The item is held by a QPointer because it can be destroyed
 * while an answer is awaited.
 */
#include "features/shifts/presentation/cash_in_flow.h"

#include "core/format/business_day_format.h"
#include "core/platform/health/device_health_provider.h"
#include "core/providers/providers.h"
#include "features/shifts/providers/business_calendar_providers.h"
#include "features/shifts/providers/cash_in_action.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_notify.h"
#include "shared/widgets/provider_scope.h"

#include <memory>

namespace quorvel {

QString cashInQuestionMessage(const std::optional<std::string>& previewDay) {
  if (!previewDay) return QStringLiteral("Start taking orders.");
  return QStringLiteral("Start taking orders for ") + formatBusinessDayFull(QString::fromStdString(*previewDay)) +
         QLatin1Char('.');
}

QCoro::Task<void> startCashIn(QPointer<QQuickItem> context) {
  ProviderContainer* container = context ? provider_scope::containerOf(context) : nullptr;
  if (!container || container->isDisposed()) co_return;
  const std::optional<CashInAction> action = container->read(cashInProvider);
  if (!action) co_return;
  std::optional<std::string> preview;
  // Without a calendar the preview stays empty and the question names no day.
  if (const auto calendar = container->read(businessCalendarProvider)) {
    preview = calendar->newDayAt(container->read(clockProvider)());
  }
  const QVariantMap question{{QStringLiteral("title"), QStringLiteral("Cash in?")},
                             {QStringLiteral("message"), cashInQuestionMessage(preview)},
                             {QStringLiteral("confirmLabel"), QStringLiteral("Cash In")},
                             {QStringLiteral("cancelLabel"), QStringLiteral("Cancel")},
                             {QStringLiteral("icon"), QStringLiteral("sun")},
                             {QStringLiteral("risky"), false}};
  auto asking = showAppDialog(context, {QStringLiteral("Quorvel.Kit"), QStringLiteral("AppConfirmationDialog")}, question);
  const std::optional<QVariant> answer = co_await std::move(asking);
  // A dismissed dialog counts as a no. The screen may also have gone meanwhile: the pointer is
  // null once the item is destroyed, and window() is null once the item has left its scene.
  if (!answer || !answer->toBool() || !context || !context->window()) co_return;

  const AppNotifier notifier = AppNotifier::forItem(context);
  // The work returns nothing, so the day it opened is handed over through this string, shared so
  // that it stays valid for both the work and the toast below.
  auto opened = std::make_shared<std::string>();
  AppNotifier::Work work = [action = *action, opened]() -> QCoro::Task<void> {
    auto cashingIn = action();
    *opened = co_await std::move(cashingIn);
  };
  auto running = notifier.run(std::move(work), kCashInFailureText);
  if (co_await std::move(running)) {
    // Names the day the action returned rather than the previewed one, which may be out of date if
    // the question stayed open past a closing.
    notifier.success(QStringLiteral("Cashed in for ") + formatBusinessDayFull(QString::fromStdString(*opened)));
  }
}

}  // namespace quorvel

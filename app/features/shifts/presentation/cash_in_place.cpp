/*
 * Chooses the title, message and button for a place that offers cashing in, and runs the flow
 * behind the button. A watched provider keeps the training flag current, and that flag switches
 * both the texts and the flow. QML re-reads everything on the one changed signal.
 */
#include "features/shifts/presentation/cash_in_place.h"

#include "core/format/business_day_format.h"
#include "core/platform/health/device_health_provider.h"
#include "core/providers/providers.h"
#include "shared/widgets/kit_texts.h"
#include "shared/widgets/leave_training_action.h"
#include "features/shifts/presentation/cash_in_flow.h"
#include "features/shifts/providers/business_calendar_providers.h"
#include "features/shifts/providers/cash_in_action.h"

#include <QPointer>

namespace quorvel {

CashInPlace::CashInPlace(QObject* parent) : ScreenModel(parent) {}

CashInPlace::~CashInPlace() = default;

void CashInPlace::setPlace(Place place) {
  if (place_ == place) return;
  place_ = place;
  Q_EMIT changed();
}

QString CashInPlace::title() const {
  return place_ == FullScreen ? QStringLiteral("Cash in to start taking orders") : QStringLiteral("No business day open");
}

QString CashInPlace::message() const {
  if (training_) return QString::fromLatin1(kLeaveTrainingToCashInMessage);
  return place_ == FullScreen ? QString() : QStringLiteral("Cash in to start taking orders.");
}

QString CashInPlace::actionLabel() const {
  return training_ ? KitTexts::leaveTrainingMode() : QStringLiteral("Cash In");
}

void CashInPlace::trainingChanged() {
  const bool blocked = cashInBlockedByTraining(trainingIn_.value());
  // Training mode can change without altering whether it blocks cashing in, and then QML has
  // nothing to re-read.
  if (training_ == blocked) return;
  training_ = blocked;
  Q_EMIT changed();
}

void CashInPlace::nameBusinessDay(ProviderContainer& container) {
  // Read rather than watched, so later changes to the hours or the time leave the line as it is.
  if (const auto calendar = container.read(businessCalendarProvider)) {
    businessDayLine_ = QStringLiteral("Business day: ") +
                       formatBusinessDayFull(QString::fromStdString(calendar->newDayAt(container.read(clockProvider)())));
  }
  Q_EMIT changed();
}

void CashInPlace::press() {
  if (busy_) return;
  // Must be set before run(), which starts executing at the call and may finish without
  // suspending; set afterwards, the flag would stay true and the button disabled.
  busy_ = true;
  Q_EMIT changed();
  run();
}

QCoro::Task<void> CashInPlace::run() {
  // This object can be destroyed while a flow is awaited, so after the awaits its members are
  // reached only through this pointer, once it is known not to be null.
  QPointer<CashInPlace> self(this);
  if (training_) {
    if (ProviderContainer* found = container()) {
      auto leaving = leaveTrainingMode(view(), *found);
      co_await std::move(leaving);
    }
  } else {
    auto flow = startCashIn(QPointer<QQuickItem>(view()));
    co_await std::move(flow);
  }
  if (!self) co_return;
  self->busy_ = false;
  Q_EMIT self->changed();
}

}  // namespace quorvel

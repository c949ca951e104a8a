#include "features/shifts/presentation/cash_in_place.h"

#include "core/data/sales/training_mode_provider.h"
#include "core/format/business_day_format.h"
#include "core/platform/health/device_health_provider.h"
#include "core/providers/providers.h"
#include "shared/widgets/kit_texts.h"
#include "shared/widgets/leave_training_action.h"
#include "features/shifts/presentation/cash_in_flow.h"
#include "features/shifts/providers/business_calendar_providers.h"
#include "features/shifts/providers/cash_in_action.h"
#include "shared/widgets/provider_scope.h"

#include <QPointer>

namespace quorvel {

CashInPlace::CashInPlace(QQuickItem* parent) : QQuickItem(parent) { setVisible(false); }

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

void CashInPlace::componentComplete() {
  QQuickItem::componentComplete();
  follow();
}

void CashInPlace::itemChange(ItemChange change, const ItemChangeData& value) {
  QQuickItem::itemChange(change, value);
  if (change == ItemSceneChange && isComponentComplete()) follow();
}

void CashInPlace::follow() { attach(provider_scope::containerOf(this)); }

void CashInPlace::attach(ProviderContainer* container) {
  if (container && container == followed_ && trainingSubscription_.isOpen()) return;
  trainingSubscription_ = ProviderSubscription();
  followed_ = container;
  if (!container || container->isDisposed()) return;
  if (const auto calendar = container->read(businessCalendarProvider)) {
    businessDayLine_ = QStringLiteral("Business day: ") +
                       formatBusinessDayFull(QString::fromStdString(calendar->newDayAt(container->read(clockProvider)())));
  }
  QPointer<CashInPlace> self(this);
  trainingSubscription_ = container->listen(
      trainingModeProvider,
      [self](const AsyncValue<bool>& training) {
        if (!self) return;
        const bool blocked = cashInBlockedByTraining(training);
        if (self->training_ == blocked) return;
        self->training_ = blocked;
        Q_EMIT self->changed();
      },
      true);
  Q_EMIT changed();
}

void CashInPlace::press() {
  if (busy_) return;
  busy_ = true;
  Q_EMIT changed();
  run();
}

QCoro::Task<void> CashInPlace::run() {
  QPointer<CashInPlace> self(this);
  if (training_) {
    ProviderContainer* container = provider_scope::containerOf(this);
    if (container && !container->isDisposed()) {
      auto leaving = leaveTrainingMode(this, *container);
      co_await std::move(leaving);
    }
  } else {
    auto flow = startCashIn(QPointer<QQuickItem>(this));
    co_await std::move(flow);
  }
  if (!self) co_return;
  self->busy_ = false;
  Q_EMIT self->changed();
}

}  // namespace quorvel

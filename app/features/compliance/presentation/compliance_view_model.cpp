#include "features/compliance/presentation/compliance_view_model.h"

#include "core/routes/app_routes.h"
#include "shared/widgets/provider_scope.h"

#include <QTimer>

namespace quorvel {

ComplianceViewModel::ComplianceViewModel(QObject* parent) : QObject(parent) {}

ComplianceViewModel::~ComplianceViewModel() = default;

void ComplianceViewModel::setView(QQuickItem* view) {
  if (view_ == view) return;
  view_ = view;
  Q_EMIT viewChanged();
  if (completed_) tryStart();
}

AppRouter* ComplianceViewModel::router() const { return router_; }

void ComplianceViewModel::setRouter(AppRouter* router) {
  if (router_ == router) return;
  router_ = router;
  Q_EMIT viewChanged();
}

void ComplianceViewModel::componentComplete() {
  completed_ = true;
  tryStart();
}

// A dialog's items reach their window only once it opens: wait for it.
void ComplianceViewModel::tryStart() {
  if (container_ || !view_) return;
  if (ProviderContainer* found = provider_scope::containerOf(view_)) {
    start(*found);
    return;
  }
  if (!waitingForWindow_) {
    waitingForWindow_ = true;
    connect(view_, &QQuickItem::windowChanged, this, [this] { tryStart(); });
  }
}

void ComplianceViewModel::start(ProviderContainer& container) {
  if (container_) return;
  container_ = &container;
  subscribe(container);
  recompute();
}

ProviderContainer* ComplianceViewModel::container() const {
  return container_ && !container_->isDisposed() ? container_ : nullptr;
}

void ComplianceViewModel::resubscribe() {
  ProviderContainer* c = container();
  if (!c) return;
  subscriptions_.clear();
  subscribe(*c);
  scheduleRecompute();
}

void ComplianceViewModel::scheduleRecompute() {
  if (posted_) return;
  posted_ = true;
  QTimer::singleShot(0, this, [this] {
    posted_ = false;
    recompute();
  });
}

void ComplianceViewModel::recompute() {
  if (ProviderContainer* c = container()) {
    compute(*c);
    Q_EMIT changed();
  }
}

void ComplianceViewModel::navigate(const QString& location) {
  if (router_) router_->navigate(location);
}

}  // namespace quorvel

/*
 * Folds a burst of input changes into one compute(), followed by one `changed` signal, and
 * forwards navigation to the router when there is one.
 */
#include "features/compliance/presentation/compliance_view_model.h"

#include "core/routes/app_routes.h"

#include <QTimer>

namespace quorvel {

ComplianceViewModel::ComplianceViewModel(QObject* parent) : ScreenModel(parent) {}

ComplianceViewModel::~ComplianceViewModel() = default;

AppRouter* ComplianceViewModel::router() const { return router_; }

void ComplianceViewModel::setRouter(AppRouter* router) {
  if (router_ == router) return;
  router_ = router;
  Q_EMIT viewChanged();
}

void ComplianceViewModel::scheduleRecompute() {
  if (posted_) return;
  posted_ = true;
  QTimer::singleShot(0, this, [this] {
    // Cleared before recompute(), so a change made during compute() can post another round.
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

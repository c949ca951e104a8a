#include "features/update/presentation/forced_update_model.h"

#include "core/data/business/business_scope.h"
#include "core/data/business/owner_rule.h"
#include "core/data/sales/records_export_run.h"
#include "features/auth/providers/identity_providers.h"
#include "core/routes/app_routes.h"
#include "core/update/app_update_provider.h"
#include "features/update/presentation/app_update_banner_model.h"
#include "features/auth/providers/member_providers.h"
#include "features/auth/providers/sign_out.h"
#include "shared/widgets/app_notify.h"
#include "shared/widgets/confirmation_dialog.h"
#include "shared/widgets/provider_scope.h"

namespace quorvel {

ForcedUpdateModel::ForcedUpdateModel(QObject* parent) : ScreenModel(parent) {}

ForcedUpdateModel::~ForcedUpdateModel() = default;

void ForcedUpdateModel::setRouter(AppRouter* router) {
  if (router_ == router) return;
  router_ = router;
  Q_EMIT changed();
}

QString ForcedUpdateModel::message() const {
  return QStringLiteral("This version of Quorvel is out of date. Update to v") + versionName_ +
         QStringLiteral(" to continue.");
}

QString ForcedUpdateModel::recordsLine() const {
  return recordsReachable_ ? QStringLiteral("Your sales records are still available.") : QString();
}

void ForcedUpdateModel::follow() { attach(container()); }

void ForcedUpdateModel::attach(ProviderContainer* container) {
  if (container && container == followed_ && !subscriptions_.empty()) return;
  subscriptions_.clear();
  followed_ = container;
  if (container && !container->isDisposed()) {
    QPointer<ForcedUpdateModel> self(this);
    auto changed = [self](const auto&) {
      if (self) self->refresh();
    };
    subscriptions_.push_back(container->listen(appUpdateProvider, changed));
    subscriptions_.push_back(container->listen(signedInUidProvider, changed));
    subscriptions_.push_back(container->listen(currentBusinessIdProvider, changed));
    subscriptions_.push_back(container->listen(currentMemberProvider, changed));
  }
  refresh();
}

void ForcedUpdateModel::refresh() {
  bool required = false;
  QString version;
  bool reachable = false;
  if (followed_ && !followed_->isDisposed()) {
    const AppUpdateState state = followed_->read(appUpdateProvider);
    if (const auto* update = std::get_if<AppUpdateRequired>(&state)) {
      required = true;
      version = QString::fromStdString(update->release.versionName);
    }
    const AsyncValue<MaybeMember> member = followed_->read(currentMemberProvider);
    reachable = isOwnerUid(followed_->read(signedInUidProvider), followed_->read(currentBusinessIdProvider)) ||
                (member.hasValue() && member.value().has_value());
  }
  if (required == required_ && version == versionName_ && reachable == recordsReachable_) return;
  required_ = required;
  versionName_ = version;
  recordsReachable_ = reachable;
  Q_EMIT changed();
}

void ForcedUpdateModel::viewRecords() {
  if (recordsReachable_ && router_) router_->navigate(QStringLiteral("/records"));
}

void ForcedUpdateModel::exportRecords() {
  if (!recordsReachable_ || !followed_ || followed_->isDisposed()) return;
  const RecordsExportAll exportAll = followed_->read(recordsExportAllProvider);
  // The export reports its own failure.
  AppNotifier::forItem(view()).run(exportAll, QString::fromUtf8(kExportRecordsFailure),
                                 QString::fromUtf8(kExportRecordsSuccess), /*reported=*/true);
}

void ForcedUpdateModel::signOut() {
  if (signingOut_) return;
  signingOut_ = true;
  Q_EMIT changed();
  runSignOut();
}

QCoro::Task<void> ForcedUpdateModel::runSignOut() {
  QPointer<ForcedUpdateModel> self(this);
  if (ProviderContainer* found = container()) {
    auto asking = askAndSignOut(QPointer<QQuickItem>(view()), *found);
    co_await std::move(asking);
  }
  if (!self) co_return;
  self->signingOut_ = false;
  Q_EMIT self->changed();
}

void ForcedUpdateModel::update() {
  if (required_) openAppUpdate(view());
}

}  // namespace quorvel

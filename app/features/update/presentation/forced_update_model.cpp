/*
 * Combines the update state, signed-in uid, business id and member record into what the update
 * gate shows. A change in one of the four runs refresh(), which recomputes all three results and
 * emits changed() once if one differs. The actions check those stored results again before acting,
 * so a call from a stale view does nothing.
 */
#include "features/update/presentation/forced_update_model.h"

#include "core/data/business/owner_rule.h"
#include "core/data/sales/records_export_run.h"
#include "core/routes/app_routes.h"
#include "features/update/presentation/app_update_banner_model.h"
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

void ForcedUpdateModel::refresh() {
  bool required = false;
  QString version;
  if (const auto* update = std::get_if<AppUpdateRequired>(&state_.value())) {
    required = true;
    version = QString::fromStdString(update->release.versionName);
  }
  const AsyncValue<MaybeMember>& member = member_.value();
  // The owner passes without a member record. For others a member value must be there and be
  // non-empty, so a record still loading with no value counts as unreachable.
  const bool reachable = isOwnerUid(uid_.value(), businessId_.value()) || (member.hasValue() && member.value().has_value());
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
  ProviderContainer* found = container();
  if (!recordsReachable_ || !found) return;
  const RecordsExportAll exportAll = found->read(recordsExportAllProvider);
  // The export reports its own failure.
  AppNotifier::forItem(view()).run(exportAll, QString::fromUtf8(kExportRecordsFailure),
                                 QString::fromUtf8(kExportRecordsSuccess), /*reported=*/true);
}

void ForcedUpdateModel::signOut() {
  // Further taps are ignored until runSignOut clears the flag, so only one sign-out question is
  // open at a time.
  if (signingOut_) return;
  signingOut_ = true;
  Q_EMIT changed();
  runSignOut();
}

QCoro::Task<void> ForcedUpdateModel::runSignOut() {
  // The model may be destroyed while the question or the sign-out is pending, so members are
  // touched afterwards only through this pointer.
  QPointer<ForcedUpdateModel> self(this);
  if (ProviderContainer* found = container()) {
    auto asking = askAndSignOut(QPointer<QQuickItem>(view()), *found);
    co_await std::move(asking);
  }
  if (!self) co_return;
  // Also reached when no container was found, so the button doesn't stay blocked.
  self->signingOut_ = false;
  Q_EMIT self->changed();
}

void ForcedUpdateModel::update() {
  if (required_) openAppUpdate(view());
}

}  // namespace quorvel

/*
 * Backs the screen that shows the records notice and stores its acceptance. The view says whether
 * the reader is the owner, which decides the waiting line. Accepting reads the uid, the real sales
 * repository and the business id from the container, then hands the save to the view's notifier.
 * The busy flag spans that whole run, so a second tap does nothing until the first has ended.
 */
#include "features/compliance/presentation/records_notice_model.h"

#include "core/data/business/business_scope.h"
#include "core/data/sales/sales_repository.h"
#include "core/data/sales/sales_repository_providers.h"
#include "core/providers/providers.h"
#include "features/auth/providers/identity_providers.h"
#include "features/auth/providers/sign_out.h"
#include "features/compliance/records/records_notice_provider.h"
#include "shared/widgets/app_notify.h"

namespace quorvel {

QStringList recordsNoticeParagraphs() {
  return {
      QStringLiteral("Your sales are saved on this device only. Every order, void and bill is sealed when it is made, "
                     "so it can't be changed or deleted, including by Quorvel. Quorvel never receives your sales."),
      QStringLiteral("Your business is responsible for keeping these records safe, backing them up and keeping them "
                     "for as long as the law requires. Your VAT, tips and pricing are also your responsibility."),
      QStringLiteral("Each Cash Out saves that day's sales to Documents \u203A Quorvel Sales Data, and End of Day "
                     "\u203A Export Records saves a full copy. Both stay on this device, so copy that folder to a "
                     "computer or cloud storage regularly."),
      QStringLiteral("Quorvel takes no payments and doesn't handle tips or service charges. Your card machine and cash "
                     "drawer are your own."),
  };
}

RecordsNoticeModel::RecordsNoticeModel(QObject* parent) : ScreenModel(parent) {}

void RecordsNoticeModel::setOwner(bool owner) {
  if (owner_ == owner) return;
  owner_ = owner;
  Q_EMIT changed();
}

QString RecordsNoticeModel::waitingLine() const {
  return owner_ ? QString() : QStringLiteral("Orders can't be taken until the owner accepts this notice on this device.");
}

// The old action goes through deleteLater because it may still be in the middle of a call. Null
// leaves the screen without a sign-out action, as happens when the container is left.
void RecordsNoticeModel::useSignOut(AppAction* action) {
  if (signOut_) signOut_->deleteLater();
  signOut_ = action;
  Q_EMIT changed();
}

// The returned task is dropped: a QCoro task starts at once and runs on without being awaited.
void RecordsNoticeModel::accept() { acceptNow(); }

QCoro::Task<void> RecordsNoticeModel::acceptNow() {
  ProviderContainer* c = container();
  if (busy_ || !c) co_return;
  const std::string uid = c->read(currentUidProvider)().value_or("");
  if (uid.empty()) co_return;
  // The model can be destroyed while the save is awaited. The guarded pointer turns null then, so
  // after the wait only self may be used.
  QPointer<RecordsNoticeModel> self(this);
  busy_ = true;
  Q_EMIT changed();
  std::shared_ptr<SalesRepository> real;
  std::string businessId;
  std::exception_ptr unreadable;
  // A failed read is kept and raised again inside the work, so it takes the same way through the
  // notifier as a failed save. Thrown from here, it would leave busy_ set and block every later
  // try.
  try {
    real = c->read(realSalesRepositoryProvider);
    businessId = c->read(currentBusinessIdProvider);
  } catch (...) {
    unreadable = std::current_exception();
  }
  AppNotifier::Work work = [real, businessId, uid, unreadable]() -> QCoro::Task<void> {
    if (unreadable) std::rethrow_exception(unreadable);
    auto accepting = acceptRecordsNoticeAs(real, businessId, uid);
    co_await std::move(accepting);
  };
  auto running = AppNotifier::forItem(view()).run(std::move(work), QStringLiteral("Couldn't save. Try again."));
  co_await std::move(running);
  if (!self) co_return;
  self->busy_ = false;
  Q_EMIT self->changed();
}

}  // namespace quorvel

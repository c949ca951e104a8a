/*
 * Keeps one draft of the weekly hours between the stored settings and the row editor. Stored
 * values come in through take() and edits through changeDraft(); both end in showEditor(), which
 * hands the current draft back to the rows. Saving takes two calls: save() checks the draft and
 * opens the confirmation, then confirmSave() starts the write, and runSave() settles the flags
 * when it ends. While changed_ or saving_ is set, reseed() leaves the draft alone.
 */
#include "features/settings/presentation/store_hours_card_model.h"

#include "core/providers/known.h"
#include "features/settings/providers/settings_writer_provider.h"
#include "features/settings/services/settings_writer.h"
#include "core/data/business/store_hours.h"
#include "shared/widgets/app_notify.h"
#include "shared/widgets/provider_scope.h"

namespace quorvel {

StoreHoursCardModel::StoreHoursCardModel(QObject* parent) : ScreenModel(parent) {
  editor_.onChange([this](const HoursDraft& next) { changeDraft(next); });
  showEditor();
}

StoreHoursCardModel::~StoreHoursCardModel() = default;

QString StoreHoursCardModel::note() {
  return QStringLiteral("Cash out ends each business day. Hours past midnight count toward the day they opened.");
}

QString StoreHoursCardModel::confirmMessage() {
  return QStringLiteral("Business days and Cash out reminders follow these hours on every device.");
}

QString StoreHoursCardModel::fieldError() const {
  QStringList lines;
  if (submitted_) lines << draft_.missing();
  lines << draft_.clashes();
  return lines.join(QLatin1Char('\n'));
}

void StoreHoursCardModel::take(const AsyncValue<MaybeBusinessSettings>& value) {
  // A value that is being read again counts as unknown even if it still holds old data, so editing
  // and saving wait for the fresh one.
  known_ = value.hasValue() && !value.isLoading();
  const MaybeBusinessSettings* settings = value.valueOrNull();
  storedComplete_ = known_ && *settings && (**settings).storeHours.isComplete();
  storedDraft_.reset();
  // Settings that are known but absent give a draft from a default StoreHours. In other states
  // storedDraft_ stays empty and reseed() keeps the draft as it is.
  if (factState(value) == FactState::known)
    storedDraft_ = HoursDraft::from(*settings ? (*settings)->storeHours : StoreHours());
  showAsyncValue(settingsFact_, value, [](const MaybeBusinessSettings&) { return QVariant(true); });
  reseed();
  showEditor();
  Q_EMIT stateChanged();
}

// A change made on another till shows at once, until the owner changes something here.
void StoreHoursCardModel::reseed() {
  if (storedDraft_ && !changed_ && !saving_) draft_ = *storedDraft_;
}

void StoreHoursCardModel::showEditor() { editor_.show(draft_, editing()); }

void StoreHoursCardModel::changeDraft(const HoursDraft& next) {
  draft_ = next;
  changed_ = true;
  showEditor();
  Q_EMIT stateChanged();
}

void StoreHoursCardModel::edit() {
  if (!canEdit()) return;
  submitted_ = false;
  editingFlag_ = true;
  showEditor();
  Q_EMIT stateChanged();
}

void StoreHoursCardModel::cancel() {
  if (!showCancel() || saving_) return;
  submitted_ = false;
  editingFlag_ = false;
  // This must be cleared before reseed(), which would otherwise keep the abandoned draft.
  changed_ = false;
  reseed();
  showEditor();
  Q_EMIT stateChanged();
}

bool StoreHoursCardModel::save() {
  if (!canSave()) return false;
  // Set even when the draft is refused, because fieldError() lists the missing texts only after
  // this.
  submitted_ = true;
  const bool accepted = draft_.problems().isEmpty();
  confirming_ = accepted;
  Q_EMIT stateChanged();
  return accepted;
}

void StoreHoursCardModel::dismissConfirm() {
  if (!confirming_) return;
  confirming_ = false;
  Q_EMIT stateChanged();
}

void StoreHoursCardModel::confirmSave() {
  if (!confirming_) return;
  confirming_ = false;
  ProviderContainer* found = container();
  // The draft can still change while the question is open, so its problems are checked again here.
  if (!found || saving_ || !draft_.problems().isEmpty()) {
    Q_EMIT stateChanged();
    return;
  }
  std::shared_ptr<SettingsWriter> writer = found->read(settingsWriterProvider);
  saving_ = true;
  showEditor();
  Q_EMIT stateChanged();
  // The hours are taken from the draft now and passed by value, so later changes to the draft
  // don't reach the running write.
  runSave(QPointer<StoreHoursCardModel>(this), std::move(writer), draft_.toHours());
}

QCoro::Task<void> StoreHoursCardModel::runSave(QPointer<StoreHoursCardModel> self,
                                               std::shared_ptr<SettingsWriter> writer, StoreHours hours) {
  const AppNotifier notifier = AppNotifier::forItem(viewOf(self));
  AppNotifier::Work work = [writer, hours] { return writer->saveStoreHours(hours); };
  // The run step reports and shows a failure itself and never throws.
  const bool saved = co_await notifier.run(std::move(work), QStringLiteral("Couldn't save the store hours. Try again."),
                                           QStringLiteral("Store hours saved."));
  // The model can be destroyed during the write, so no member is touched before this check.
  if (!self) co_return;
  self->saving_ = false;
  // After a failure the draft and its flags stay, so the owner can press Save again.
  if (saved) {
    self->changed_ = false;
    self->submitted_ = false;
    self->editingFlag_ = false;
    self->reseed();
  }
  self->showEditor();
  Q_EMIT self->stateChanged();
}

void StoreHoursCardModel::retry() {
  ProviderContainer* found = container();
  if (found) found->invalidate(businessSettingsProvider);
}

}  // namespace quorvel

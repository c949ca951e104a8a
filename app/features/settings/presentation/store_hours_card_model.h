#pragma once

// The decisions behind StoreHoursCard.qml: it follows the restaurant's stored hours, switches
// between showing and editing, keeps the owner's draft, and saves it through the settings
// writer after a confirmation. Placed unchanged on the Staff tab and in the business day's gate.

#include "features/settings/presentation/settings_texts.h"
#include "core/data/business/business_settings_provider.h"
#include "core/providers/provider_container.h"
#include "features/settings/models/hours_draft.h"
#include "features/settings/presentation/store_hours_editor_model.h"
#include "shared/widgets/async_data_view.h"
#include "shared/widgets/screen_model.h"
#include "shared/widgets/watched.h"

#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <optional>

namespace quorvel {

class SettingsWriter;
class StoreHours;

class StoreHoursCardModel : public quorvel::ScreenModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(quorvel::SettingsTexts* texts READ texts CONSTANT)
  Q_PROPERTY(quorvel::StoreHoursEditorModel* editor READ editor CONSTANT)
  Q_PROPERTY(quorvel::AsyncFact* settings READ settings CONSTANT)
  Q_PROPERTY(bool editing READ editing NOTIFY stateChanged)
  Q_PROPERTY(bool canEdit READ canEdit NOTIFY stateChanged)
  Q_PROPERTY(bool showCancel READ showCancel NOTIFY stateChanged)
  Q_PROPERTY(bool canSave READ canSave NOTIFY stateChanged)
  Q_PROPERTY(bool saving READ saving NOTIFY stateChanged)
  Q_PROPERTY(bool confirming READ confirming NOTIFY stateChanged)
  Q_PROPERTY(QString fieldError READ fieldError NOTIFY stateChanged)
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QString note READ note CONSTANT)
  Q_PROPERTY(QString fieldLabel READ fieldLabel CONSTANT)
  Q_PROPERTY(QString failedTitle READ failedTitle CONSTANT)
  Q_PROPERTY(QString confirmTitle READ confirmTitle CONSTANT)
  Q_PROPERTY(QString confirmMessage READ confirmMessage CONSTANT)

 public:
  SettingsTexts* texts() const { return texts_; }
  explicit StoreHoursCardModel(QObject* parent = nullptr);
  ~StoreHoursCardModel() override;


  StoreHoursEditorModel* editor() { return &editor_; }
  AsyncFact* settings() { return &settingsFact_; }
  const HoursDraft& draft() const { return draft_; }
  bool changed() const { return changed_; }

  // Settings hold data and are not being read again.
  bool settingsKnown() const { return known_; }
  // Known, present, and their hours complete; absent settings are not complete.
  bool storedComplete() const { return storedComplete_; }
  // Editing while the flag is set or the stored hours are not complete.
  bool editing() const { return editingFlag_ || !storedComplete_; }
  bool canEdit() const { return known_ && !saving_; }
  bool showCancel() const { return editing() && storedComplete_; }
  bool canSave() const { return !saving_ && known_ && (changed_ || !storedComplete_); }
  bool saving() const { return saving_; }
  bool confirming() const { return confirming_; }
  bool submitted() const { return submitted_; }
  // The missing texts once Save was pressed, and the clashes at all times, one a line.
  QString fieldError() const;

  static QString title() { return QStringLiteral("Store Hours"); }
  static QString note();
  static QString fieldLabel() { return QStringLiteral("Opening times"); }
  static QString failedTitle() { return QStringLiteral("Couldn't load store hours"); }
  static QString confirmTitle() { return QStringLiteral("Save Store Hours?"); }
  static QString confirmMessage();

  Q_INVOKABLE void edit();
  Q_INVOKABLE void cancel();
  // Submits the form: with a problem the field shows it and nothing more; else the
  // confirmation opens. Gives whether the confirmation opened.
  Q_INVOKABLE bool save();
  Q_INVOKABLE void confirmSave();
  Q_INVOKABLE void dismissConfirm();
  Q_INVOKABLE void retry();

 Q_SIGNALS:
  void stateChanged();

 private:
  void take(const AsyncValue<MaybeBusinessSettings>& value);
  void changeDraft(const HoursDraft& next);
  void reseed();
  void showEditor();
  static QCoro::Task<void> runSave(QPointer<StoreHoursCardModel> self, std::shared_ptr<SettingsWriter> writer,
                                   StoreHours hours);

  StoreHoursEditorModel editor_;
  AsyncFact settingsFact_;
  HoursDraft draft_;
  std::optional<HoursDraft> storedDraft_;  // what the stored hours give; none until data shows
  bool known_ = false;
  bool storedComplete_ = false;
  bool changed_ = false;
  bool saving_ = false;
  WatchedOf<decltype(businessSettingsProvider)> settings_{*this, businessSettingsProvider, [this] { take(settings_.value()); }};
  // Without a container the hours are unknown again.
  ContainerBound unknownWithout_{*this, {}, [this] { take(AsyncValue<MaybeBusinessSettings>::loading()); }};
  bool editingFlag_ = false;
  bool submitted_ = false;
  bool confirming_ = false;
  SettingsTexts* texts_ = new SettingsTexts(this);
};

}  // namespace quorvel

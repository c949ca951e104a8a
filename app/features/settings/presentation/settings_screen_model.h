#pragma once

// The brain of the Settings screen: which tabs and cards the member sees, the printer card's
// rows, the business account card, and the taps that open the editors, other pages and the
// sign-out question.

#include "core/data/business/signed_in_user.h"
#include "core/data/business/business_settings.h"
#include "core/providers/async_value.h"
#include "features/auth/models/member_model.h"
#include "features/printing/models/printer_config.h"
#include "features/settings/presentation/settings_screen_rules.h"
#include "shared/widgets/async_data_view.h"
#include "shared/widgets/screen_model.h"

#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace quorvel {

class AppRouter;

class SettingsScreenModel : public ScreenModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
  Q_PROPERTY(bool businessTab READ businessTab NOTIFY changed)
  Q_PROPERTY(bool staffPage READ staffPage NOTIFY changed)
  Q_PROPERTY(bool receiptLayoutCard READ receiptLayoutCard NOTIFY changed)
  // {title, detail, badge, colour} per row.
  Q_PROPERTY(quorvel::AsyncFact* printers READ printers CONSTANT)
  Q_PROPERTY(quorvel::AsyncFact* businessName READ businessName CONSTANT)
  Q_PROPERTY(QString accountEmail READ accountEmail NOTIFY changed)
  Q_PROPERTY(bool nameShown READ nameShown NOTIFY changed)
  Q_PROPERTY(QString nameValue READ nameValue NOTIFY changed)
  Q_PROPERTY(bool canChangeName READ canChangeName NOTIFY changed)
  Q_PROPERTY(QString summary READ summary NOTIFY changed)

 public:
  explicit SettingsScreenModel(QObject* parent = nullptr);
  ~SettingsScreenModel() override;

  static QVariantMap texts();
  bool businessTab() const { return tabs_.businessTab; }
  bool staffPage() const { return tabs_.staffPage; }
  bool receiptLayoutCard() const { return tabs_.receiptLayoutCard; }
  // Manage Printers runs only for a member with "printersWrite" (the button is behind a gate too).
  bool canManagePrinters() const;
  AsyncFact* printers() { return &printersFact_; }
  AsyncFact* businessName() { return &nameFact_; }
  QString accountEmail() const;
  QString accountName() const;
  bool nameShown() const;
  QString nameValue() const;
  bool canChangeName() const { return member_ && member_->isOwner; }
  QString summary() const;

  // 900 or wider: the print queue panel and the cards side by side.
  Q_INVOKABLE static bool wide(double width) { return width >= 900; }
  // 620 or wider: the account card's chips and summary in one row.
  Q_INVOKABLE static bool chipsInRow(double width) { return width >= 620; }
  Q_INVOKABLE void retryPrinters();
  Q_INVOKABLE void editBusiness();
  Q_INVOKABLE void changeOwnName();
  Q_INVOKABLE void managePrinters();
  Q_INVOKABLE void openReceiptLayout(quorvel::AppRouter* router);
  Q_INVOKABLE void openLegal(quorvel::AppRouter* router);
  Q_INVOKABLE void signOut();

 Q_SIGNALS:
  void changed();

 private:
  void follow() override;
  void rebuildPrinters();

  ProviderContainer* followed_ = nullptr;
  std::vector<ProviderSubscription> subscriptions_;
  AsyncFact printersFact_;
  AsyncFact nameFact_;
  SettingsTabs tabs_;
  MaybeMember member_;
  AsyncValue<MaybeUserDoc> userDoc_ = AsyncValue<MaybeUserDoc>::loading();
  AsyncValue<BusinessSettings> settings_ = AsyncValue<BusinessSettings>::loading();
  AsyncValue<bool> printing_ = AsyncValue<bool>::loading();
  AsyncValue<std::vector<PrinterConfig>> saved_ = AsyncValue<std::vector<PrinterConfig>>::loading();
};

}  // namespace quorvel

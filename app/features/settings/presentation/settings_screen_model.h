/*
 * Joins the live inputs of the settings page to the properties QML binds to. Six watchers each
 * follow one provider; a change runs the watcher's callback, which either refreshes a stored
 * result or just signals, so that the getter reads the input again. The printers and the business
 * name go through AsyncFact objects instead of signals of this class, because they carry loading
 * and failure as well as a value. The fixed words sit apart in a value type, as they depend on no
 * input.
 */
#pragma once

// The brain of the Settings screen: which tabs and cards the member sees, the printer card's
// rows, the business account card, and the taps that open the editors, other pages and the
// sign-out question.

#include "core/data/business/signed_in_user.h"
#include "core/data/business/business_settings.h"
#include "core/providers/async_value.h"
#include "core/routes/app_routes.h"
#include "features/auth/models/member_model.h"
#include "features/printing/models/printer_config.h"
#include "features/settings/presentation/settings_screen_rules.h"
#include "shared/widgets/async_data_view.h"
#include "shared/widgets/screen_model.h"
#include "shared/widgets/watched.h"
#include "core/data/business/business_scope.h"
#include "core/data/business/business_settings_provider.h"
#include "features/auth/providers/member_providers.h"
#include "features/printing/data/print_station_providers.h"
#include "features/settings/providers/printer_providers.h"

#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace quorvel {

// The settings page's fixed words.
struct SettingsScreenTexts {
  // QML reaches a text through its Q_PROPERTY, so a new one needs both a property line here and a
  // member below.
  Q_GADGET
  QML_VALUE_TYPE(settingsScreenTexts)
  Q_PROPERTY(QString general MEMBER general)
  Q_PROPERTY(QString business MEMBER business)
  Q_PROPERTY(QString printerTitle MEMBER printerTitle)
  Q_PROPERTY(QString managePrinters MEMBER managePrinters)
  Q_PROPERTY(QString printersFailed MEMBER printersFailed)
  Q_PROPERTY(QString receiptTitle MEMBER receiptTitle)
  Q_PROPERTY(QString receiptLine MEMBER receiptLine)
  Q_PROPERTY(QString legalTitle MEMBER legalTitle)
  Q_PROPERTY(QString legalLine MEMBER legalLine)
  Q_PROPERTY(QString signOutTitle MEMBER signOutTitle)
  Q_PROPERTY(QString signOutLine MEMBER signOutLine)
  Q_PROPERTY(QString accountLine MEMBER accountLine)
  Q_PROPERTY(QString edit MEMBER edit)
  Q_PROPERTY(QString name MEMBER name)
  Q_PROPERTY(QString email MEMBER email)
  Q_PROPERTY(QString changeName MEMBER changeName)
  Q_PROPERTY(QString businessNameWhat MEMBER businessNameWhat)

 public:
  // These defaults are the whole content: texts() returns a fresh object made from them.
  QString general = QStringLiteral("General");
  QString business = QStringLiteral("Business");
  // SettingsTexts::printerSetup has the same words for the dialog that managePrinters opens, as a
  // separate string.
  QString printerTitle = QStringLiteral("Printer Setup");
  QString managePrinters = QStringLiteral("Manage Printers");
  QString printersFailed = QStringLiteral("Couldn't load the printers");
  QString receiptTitle = QStringLiteral("Receipt Layout");
  QString receiptLine = QStringLiteral("Receipt sizes and sections");
  QString legalTitle = QStringLiteral("About & legal");
  QString legalLine = QStringLiteral("Terms, Privacy Notice and open-source licences");
  QString signOutTitle = QStringLiteral("Sign Out");
  QString signOutLine = QStringLiteral("Sign out of this device");
  QString accountLine = QStringLiteral("Business account details");
  QString edit = QStringLiteral("Edit");
  QString name = QStringLiteral("Name");
  QString email = QStringLiteral("Email");
  QString changeName = QStringLiteral("Change Your Name");
  // A lower-case phrase with its article, unlike the labels above, so it reads as part of a
  // sentence.
  QString businessNameWhat = QStringLiteral("the restaurant name");
};

// accountEmailChanged has two sources, the user's document and the member, so takeMember emits it
// after memberChanged. A new property that reads member_ or tabs_ should be told by memberChanged,
// or QML keeps its old value.
class SettingsScreenModel : public quorvel::ScreenModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(quorvel::SettingsScreenTexts texts READ texts CONSTANT)
  // Each property is told by the signal of the input it reads.
  Q_PROPERTY(bool businessTab READ businessTab NOTIFY memberChanged)
  Q_PROPERTY(bool staffPage READ staffPage NOTIFY memberChanged)
  Q_PROPERTY(bool receiptLayoutCard READ receiptLayoutCard NOTIFY memberChanged)
  // {title, detail, badge, colour} per row.
  Q_PROPERTY(quorvel::AsyncFact* printers READ printers CONSTANT)
  Q_PROPERTY(quorvel::AsyncFact* businessName READ businessName CONSTANT)
  // The user's document, else the member's.
  Q_PROPERTY(QString accountEmail READ accountEmail NOTIFY accountEmailChanged)
  Q_PROPERTY(bool nameShown READ nameShown NOTIFY memberChanged)
  Q_PROPERTY(QString nameValue READ nameValue NOTIFY memberChanged)
  Q_PROPERTY(bool canChangeName READ canChangeName NOTIFY memberChanged)
  Q_PROPERTY(QString summary READ summary NOTIFY settingsChanged)

 public:
  explicit SettingsScreenModel(QObject* parent = nullptr);
  ~SettingsScreenModel() override;

  static SettingsScreenTexts texts() { return {}; }
  // The three flags come from tabs_, which is false throughout until takeMember has seen a member,
  // so whatever depends on them starts hidden.
  bool businessTab() const { return tabs_.businessTab; }
  bool staffPage() const { return tabs_.staffPage; }
  bool receiptLayoutCard() const { return tabs_.receiptLayoutCard; }
  // Manage Printers runs only for a member with "printersWrite" (the button is behind a gate too).
  bool canManagePrinters() const;
  // The pointer stays the same for the model's whole life, which is why the property is CONSTANT;
  // loading, failure and new rows show up inside the object. It points to a member, so a caller
  // must not delete it or keep it longer than the model.
  AsyncFact* printers() { return &printersFact_; }
  AsyncFact* businessName() { return &nameFact_; }
  QString accountEmail() const;
  // Trimmed, so a name of spaces counts as none. Unlike accountEmail, it reads the member only.
  QString accountName() const;
  bool nameShown() const;
  QString nameValue() const;
  // Goes by the owner flag and not by a permission, so a member who may configure settings still
  // can't change a name here.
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
  void memberChanged();
  void accountEmailChanged();
  void settingsChanged();

 private:
  // Serves two watchers and needs both inputs, so it reads both again whichever one changed.
  void rebuildPrinters();
  void takeMember();

  // The facts, tabs_ and member_ stand before the watchers whose callbacks write to them. Members
  // are destroyed in reverse order, so the watchers go first and can't write to a fact that is
  // already gone.
  AsyncFact printersFact_;
  AsyncFact nameFact_;
  SettingsTabs tabs_;
  // A copy of the last known member, empty when there is none. takeMember replaces it together
  // with tabs_, so the two always describe the same member.
  MaybeMember member_;
  WatchedOf<decltype(currentMemberProvider)> memberIn_{*this, currentMemberProvider, [this] { takeMember(); }};
  // Nothing is copied here: the signal makes QML call accountEmail again, which reads this watcher
  // directly. summary works the same way with settings_.
  WatchedOf<decltype(currentUserDocProvider)> userDoc_{*this, currentUserDocProvider,
                                                        [this] { Q_EMIT accountEmailChanged(); }};
  WatchedOf<decltype(knownBusinessSettingsProvider)> settings_{*this, knownBusinessSettingsProvider,
                                                              [this] { Q_EMIT settingsChanged(); }};
  // The converter is needed because the provider gives a std::string, while the fact is shown in
  // QML as a QString.
  WatchedOf<decltype(currentBusinessNameProvider)> name_{*this, currentBusinessNameProvider, [this] {
    showAsyncValue(nameFact_, name_.value(), [](const std::string& name) { return QString::fromStdString(name); });
  }};
  WatchedOf<decltype(printingEnabledProvider)> printing_{*this, printingEnabledProvider, [this] { rebuildPrinters(); }};
  WatchedOf<decltype(printerConfigsProvider)> saved_{*this, printerConfigsProvider, [this] { rebuildPrinters(); }};
};

}  // namespace quorvel

/*
 * Turns provider values into what the settings page shows and carries out its taps. The watched
 * inputs call takeMember and rebuildPrinters, which refresh member_, tabs_ and the printer fact;
 * the getters work out their texts from those copies or from the watched values on each read. The
 * taps go the other way: where an action is limited they check the member first, then open a
 * dialog or a page. Those that need a container or a router do nothing without one.
 */
#include "features/settings/presentation/settings_screen_model.h"

#include "core/data/business/business_scope.h"
#include "core/data/business/business_settings_provider.h"
#include "core/errors/error_messages.h"
#include "core/routes/app_routes.h"
#include "features/auth/providers/member_providers.h"
#include "features/auth/providers/sign_out.h"
#include "features/settings/data/staff_repository.h"
#include "features/settings/presentation/name_dialog.h"
#include "features/settings/presentation/settings_texts.h"
#include "features/printing/data/print_station_providers.h"
#include "features/settings/providers/printer_providers.h"
#include "features/settings/providers/staff_providers.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_notify.h"

#include <QColor>
#include <QPointer>
#include <QVariantList>

namespace quorvel {

SettingsScreenModel::SettingsScreenModel(QObject* parent) : ScreenModel(parent) {}

SettingsScreenModel::~SettingsScreenModel() = default;

void SettingsScreenModel::takeMember() {
  // The record as last known: one being reloaded still counts.
  const MaybeMember* member = memberIn_->valueOrNull();
  // Member and tabs are both stored before any signal, so a handler never sees a new member with
  // old tabs.
  member_ = member ? *member : MaybeMember();
  tabs_ = settingsTabsFor(member_);
  const QPointer<SettingsScreenModel> self(this);
  Q_EMIT memberChanged();
  // accountEmail can fall back to the member's email, so it may have changed too. A handler of the
  // first signal could destroy this model, hence the guard.
  if (self) Q_EMIT accountEmailChanged();
}

void SettingsScreenModel::rebuildPrinters() {
  // Fails when either fails, loads while either loads.
  const FactState printing = factState(printing_.value());
  const FactState saved = factState(saved_.value());
  // Failure is tested before loading, so one failed input shows its error even while the other
  // still loads. With both failed, the error of printing_ is shown.
  if (printing == FactState::failed || saved == FactState::failed) {
    printersFact_.setFailed(printing == FactState::failed ? printing_->error().error : saved_->error().error);
    return;
  }
  if (printing == FactState::loading || saved == FactState::loading) {
    printersFact_.setLoading();
    return;
  }
  QVariantList rows;
  for (const PrinterStatusRow& row : printerStatusRows(printing_->value(), saved_->value())) {
    const QString colour = printerStatusColour(row.tone);
    QColor fill(colour);
    // The fill is the row's own colour at 12% opacity. HexArgb writes the alpha in front, as
    // #AARRGGBB, which is the order QML reads.
    fill.setAlphaF(0.12);
    rows.append(QVariantMap{{QStringLiteral("title"), row.title},
                            {QStringLiteral("detail"), row.detail},
                            {QStringLiteral("badge"), row.badge},
                            {QStringLiteral("colour"), colour},
                            {QStringLiteral("fill"), fill.name(QColor::HexArgb)}});
  }
  printersFact_.setKnown(rows);
}

bool SettingsScreenModel::canManagePrinters() const { return member_ && member_->can("printersWrite"); }

QString SettingsScreenModel::accountEmail() const {
  // Two things can be absent: a loaded value, or a document inside that value. Both cases, and a
  // blank email, fall through to the member's email.
  if (const MaybeUserDoc* doc = userDoc_->valueOrNull(); doc && *doc) {
    const QString email = QString::fromStdString((*doc)->email).trimmed();
    if (!email.isEmpty()) return email;
  }
  return member_ ? QString::fromStdString(member_->email).trimmed() : QString();
}

QString SettingsScreenModel::accountName() const {
  return member_ ? QString::fromStdString(member_->displayName).trimmed() : QString();
}

// An owner without a name still sees the row, since that is where one can be set; another member
// without a name doesn't.
bool SettingsScreenModel::nameShown() const { return !accountName().isEmpty() || canChangeName(); }

QString SettingsScreenModel::nameValue() const {
  const QString name = accountName();
  return name.isEmpty() ? QStringLiteral("Not set") : name;
}

QString SettingsScreenModel::summary() const {
  switch (factState(settings_.value())) {
    case FactState::known: return businessAccountSummary(settings_->value());
    case FactState::failed: return QStringLiteral("Couldn't load settings");
    // Loading gives an empty text, not a message.
    case FactState::loading: break;
  }
  return {};
}

// Both are reloaded, since the card fails when either one failed and doesn't tell which.
void SettingsScreenModel::retryPrinters() {
  ProviderContainer* c = container();
  if (!c) return;
  c->invalidate(printingEnabledProvider);
  c->invalidate(printerConfigsProvider);
}

void SettingsScreenModel::editBusiness() {
  ProviderContainer* c = container();
  if (!c || !window()) return;
  try {
    // Called for its exception alone: when the settings aren't usable the editor isn't opened and
    // the error is shown instead.
    requireBusinessSettings(c->read(knownBusinessSettingsProvider));
  } catch (...) {
    showAppError(view(), friendlyError(std::current_exception()));
    return;
  }
  // The editor starts from the settings known when it opens.
  showAppDialog(QPointer<QQuickItem>(view()), {QStringLiteral("Quorvel.Settings"), QStringLiteral("BusinessSettingsEditor")}, QVariantMap{});
}

void SettingsScreenModel::changeOwnName() {
  ProviderContainer* c = container();
  if (!c || !canChangeName()) return;
  const std::shared_ptr<StaffRepository> repository = c->read(staffRepositoryProvider);
  NameDialogRequest request{QStringLiteral("Your Name"),
                            QStringLiteral("Shown on your future sales. Past sales keep the old name."),
                            accountName(),
                            [repository](QString name) { return repository->setOwnName(name.toStdString()); },
                            [](const QString& name) { return QStringLiteral("Your name is now %1.").arg(name); },
                            QStringLiteral("Couldn't change your name. Try again.")};
  showNameDialog(QPointer<QQuickItem>(view()), std::move(request));
}

void SettingsScreenModel::managePrinters() {
  if (!canManagePrinters()) return;
  showAppNotice(QPointer<QQuickItem>(view()), {QStringLiteral("Quorvel.Settings"), QStringLiteral("PrinterSetupDialog")},
                QVariantMap{{QStringLiteral("title"), SettingsTexts::printerSetup()},
                            {QStringLiteral("buttonLabel"), SettingsTexts::close()}});
}

void SettingsScreenModel::openReceiptLayout(AppRouter* router) {
  // Tests the same flag that the card's visibility is read from, so a call without that right goes
  // nowhere.
  if (router && receiptLayoutCard()) router->navigate(QStringLiteral("/receipt-layout"));
}

void SettingsScreenModel::openLegal(AppRouter* router) {
  if (router) router->pushPage(QStringLiteral("/legal"));
}

void SettingsScreenModel::signOut() {
  if (ProviderContainer* c = container()) askAndSignOut(QPointer<QQuickItem>(view()), *c);
}

}  // namespace quorvel

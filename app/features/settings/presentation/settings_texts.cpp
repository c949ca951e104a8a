#include "features/settings/presentation/settings_texts.h"

#include "shared/widgets/kit_texts.h"

namespace quorvel {

QString SettingsTexts::businessTaxTitle() { return QStringLiteral("Business & Tax"); }
QString SettingsTexts::businessTaxMessage() { return QStringLiteral("Used for prices and tax across the app."); }
QString SettingsTexts::saveSettings() { return QStringLiteral("Save Settings"); }
QString SettingsTexts::country() { return QStringLiteral("Country"); }
QString SettingsTexts::currency() { return QStringLiteral("Currency"); }
QString SettingsTexts::taxRate() { return QStringLiteral("Tax Rate"); }
QString SettingsTexts::percentSign() { return QStringLiteral("%"); }
QString SettingsTexts::bagFee() { return QStringLiteral("Bag Fee (per bag)"); }
QString SettingsTexts::bagFeeEmptyHint() { return QStringLiteral("Leave empty for no bag charge."); }
QString SettingsTexts::bagFeeHint() { return QStringLiteral("A price adds a Bags option to takeout and payment."); }
QString SettingsTexts::openingTimes() { return QStringLiteral("Opening times"); }
QString SettingsTexts::dayColumn() { return QStringLiteral("DAY"); }
QString SettingsTexts::opensColumn() { return QStringLiteral("OPENS"); }
QString SettingsTexts::closesColumn() { return QStringLiteral("CLOSES"); }
QString SettingsTexts::openColumn() { return QStringLiteral("OPEN"); }
QString SettingsTexts::closed() { return QStringLiteral("Closed"); }
QString SettingsTexts::edit() { return QStringLiteral("Edit"); }
QString SettingsTexts::cancel() { return KitTexts::cancel(); }
QString SettingsTexts::save() { return KitTexts::save(); }
QString SettingsTexts::tryAgain() { return KitTexts::tryAgain(); }
QString SettingsTexts::inviteEmployee() { return QStringLiteral("Invite Employee"); }
QString SettingsTexts::inviteMessage() { return QStringLiteral("They use these details to join."); }
QString SettingsTexts::generateInvite() { return QStringLiteral("Generate Invite"); }
QString SettingsTexts::fullName() { return QStringLiteral("Full Name"); }
QString SettingsTexts::emailAddress() { return QStringLiteral("Email Address"); }
QString SettingsTexts::role() { return QStringLiteral("Role"); }
QString SettingsTexts::changeRole() { return QStringLiteral("Change Role"); }
QString SettingsTexts::changeRoleMessage() { return QStringLiteral("Changes apply immediately."); }
QString SettingsTexts::copy() { return QStringLiteral("Copy"); }
QString SettingsTexts::done() { return QStringLiteral("Done"); }
QString SettingsTexts::choose() { return QStringLiteral("Choose"); }
QString SettingsTexts::noPrintersInstalled() { return QStringLiteral("No printers are installed on this device."); }
QString SettingsTexts::printerSetup() { return QStringLiteral("Printer Setup"); }
QString SettingsTexts::close() { return QStringLiteral("Close"); }

}  // namespace quorvel

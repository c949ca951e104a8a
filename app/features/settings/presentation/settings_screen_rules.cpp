#include "features/settings/presentation/settings_screen_rules.h"

#include "core/format/percent_format.h"

namespace quorvel {

SettingsTabs settingsTabsFor(const MaybeMember& member) {
  if (!member) return {};
  const bool configures = member->can("settingsWrite");
  return SettingsTabs{member->isOwner || configures, member->isOwner, configures};
}

QString businessAccountSummary(const BusinessSettings& settings) {
  QString place = QString::fromStdString(settings.countryName);
  if (settings.provinceName && !settings.provinceName->empty())
    place += QStringLiteral(", ") + QString::fromStdString(*settings.provinceName);
  const QString currency = QString::fromStdString(settings.currencyCode) + QStringLiteral(" (") +
                           QString::fromStdString(settings.currencySymbol) + QStringLiteral(")");
  const QString separator = QStringLiteral("  \u2022  ");
  return place + separator + currency + separator + formatRatePercent(settings.taxRate) + QStringLiteral(" tax");
}

}  // namespace quorvel

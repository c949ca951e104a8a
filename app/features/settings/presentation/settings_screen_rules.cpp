/*
 * Works out the settings page's decisions as functions of their arguments, without providers,
 * signals or stored state. SettingsScreenModel calls settingsTabsFor when the member changes,
 * printerStatusRows and printerStatusColour when it rebuilds the printer card, and
 * businessAccountSummary when the summary is read.
 */
#include "features/settings/presentation/settings_screen_rules.h"

#include "core/format/percent_format.h"

namespace quorvel {

SettingsTabs settingsTabsFor(const MaybeMember& member) {
  if (!member) return {};
  const bool configures = member->can("settingsWrite");
  // The values go in by position: businessTab, staffPage, receiptLayoutCard. A member who isn't
  // the owner but has "settingsWrite" gets true, false, true; an owner for whom can() says no gets
  // true, true, false.
  return SettingsTabs{member->isOwner || configures, member->isOwner, configures};
}

QString businessAccountSummary(const BusinessSettings& settings) {
  QString place = QString::fromStdString(settings.countryName);
  // A province that is absent or empty adds no comma, so the line starts with the country alone.
  if (settings.provinceName && !settings.provinceName->empty())
    place += QStringLiteral(", ") + QString::fromStdString(*settings.provinceName);
  const QString currency = QString::fromStdString(settings.currencyCode) + QStringLiteral(" (") +
                           QString::fromStdString(settings.currencySymbol) + QStringLiteral(")");
  const QString separator = QStringLiteral("  \u2022  ");
  return place + separator + currency + separator + formatRatePercent(settings.taxRate) + QStringLiteral(" tax");
}

std::vector<PrinterStatusRow> printerStatusRows(bool printingOn, const std::vector<PrinterConfig>& printers) {
  using Tone = PrinterStatusTone;
  std::vector<PrinterStatusRow> rows;
  rows.push_back(printingOn ? PrinterStatusRow{QStringLiteral("Printing"), QStringLiteral("On for this device"),
                                               QStringLiteral("On"), Tone::good}
                            : PrinterStatusRow{QStringLiteral("Printing"), QStringLiteral("Off for this device"),
                                               QStringLiteral("Off"), Tone::missing});
  const auto saved = qsizetype(printers.size());
  qsizetype defaults = 0;
  qsizetype kitchen = 0;
  // One printer can count in both totals, and nothing here limits the defaults to one: two
  // printers marked as default give "2 set".
  for (const PrinterConfig& printer : printers) {
    defaults += printer.isDefaultReceiptPrinter ? 1 : 0;
    kitchen += printer.autoPrintKitchenTickets ? 1 : 0;
  }
  // "Ready" means saved: the number is the length of the list, with no check of the printers
  // themselves.
  rows.push_back(saved > 0 ? PrinterStatusRow{QStringLiteral("Configured Printers"), QStringLiteral("%1 ready").arg(saved),
                                              QStringLiteral("Configured"), Tone::good}
                           : PrinterStatusRow{QStringLiteral("Configured Printers"), QStringLiteral("None saved"),
                                              QStringLiteral("Needs Setup"), Tone::missing});
  rows.push_back(defaults > 0 ? PrinterStatusRow{QStringLiteral("Default Receipt"), QStringLiteral("%1 set").arg(defaults),
                                                 QStringLiteral("Ready"), Tone::good}
                              : PrinterStatusRow{QStringLiteral("Default Receipt"), QStringLiteral("Not set"),
                                                 QStringLiteral("Missing"), Tone::missing});
  // Zero is neutral here, not missing as in the rows above, so the row turns grey where they turn
  // red.
  rows.push_back(kitchen > 0 ? PrinterStatusRow{QStringLiteral("Kitchen Auto Print"), QStringLiteral("%1 enabled").arg(kitchen),
                                                QStringLiteral("Enabled"), Tone::good}
                             : PrinterStatusRow{QStringLiteral("Kitchen Auto Print"), QStringLiteral("No rules"),
                                                QStringLiteral("Off"), Tone::neutral});
  return rows;
}

QString printerStatusColour(PrinterStatusTone tone) {
  switch (tone) {
    case PrinterStatusTone::good: return QStringLiteral("#15803D");
    case PrinterStatusTone::missing: return QStringLiteral("#8E3434");
    case PrinterStatusTone::neutral: break;
  }
  // Stands after the switch so that every path returns a colour. With no default label there, the
  // compiler can warn about a new tone that has no case.
  return QStringLiteral("#6B7280");
}

}  // namespace quorvel

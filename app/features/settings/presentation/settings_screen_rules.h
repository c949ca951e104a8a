#pragma once

// Who sees what on the Settings screen, and the business account card's summary line.

#include "core/data/business/business_settings.h"
#include "features/auth/models/member_model.h"
#include "features/printing/models/printer_config.h"

#include <QString>

#include <vector>

namespace quorvel {

struct SettingsTabs {
  bool businessTab = false;        // a tab bar with "General" and "Business"
  bool staffPage = false;          // the owner's Business tab is the whole staff page
  bool receiptLayoutCard = false;  // for members who may configure
  bool operator==(const SettingsTabs&) const = default;
};

// From the member as last known (none while loading, failed with nothing earlier, or absent).
SettingsTabs settingsTabsFor(const MaybeMember& member);

// "Canada, Ontario  •  CAD ($)  •  13% tax".
QString businessAccountSummary(const BusinessSettings& settings);

enum class PrinterStatusTone { good, missing, neutral };

// One row of the printer card: "Printing", "Configured Printers", "Default Receipt", "Kitchen
// Auto Print".
struct PrinterStatusRow {
  QString title;
  QString detail;
  QString badge;
  PrinterStatusTone tone = PrinterStatusTone::neutral;
  bool operator==(const PrinterStatusRow&) const = default;
};

// The four rows from this device's printing switch and every saved printer, enabled or not.
std::vector<PrinterStatusRow> printerStatusRows(bool printingOn, const std::vector<PrinterConfig>& printers);
// #15803D, #8E3434 or #6B7280.
QString printerStatusColour(PrinterStatusTone tone);

}  // namespace quorvel

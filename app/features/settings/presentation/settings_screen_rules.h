#pragma once

// Who sees what on the Settings screen, and the business account card's summary line.

#include "core/data/business/business_settings.h"
#include "features/auth/models/member_model.h"

#include <QString>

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

}  // namespace quorvel

#pragma once

// Which locations need the sales records, an open business day or give way to a due Cash Out,
// and which need a permission switch. All exact, case-sensitive matches on the path.

#include <QString>

#include <optional>
#include <string>

namespace quorvel {

bool isSalesRoute(const QString& path);
bool needsOpenDay(const QString& path);
bool forcedToCashOut(const QString& path);

// The legal pages pass every redirect: "/legal" and everything below it.
bool isLegalRoute(const QString& path);

namespace RoutePermission {
// The permission switch the location needs, or none ("/receipt-layout" needs "settingsWrite").
std::optional<std::string> forRoute(const QString& path);
}  // namespace RoutePermission

}  // namespace quorvel

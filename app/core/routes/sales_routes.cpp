/*
 * Answers yes-or-no questions about a path by exact comparison, except for the legal pages, which
 * match by prefix; no function here keeps state that changes between calls.
 */
#include "core/routes/sales_routes.h"

#include <array>

namespace quorvel {

// The list is built on the first call and reused after that.
bool isSalesRoute(const QString& path) {
  static const std::array<QString, 10> kSalesRoutes = {
      QStringLiteral("/dashboard"), QStringLiteral("/takeout"),    QStringLiteral("/tables"),
      QStringLiteral("/order"),     QStringLiteral("/history"),    QStringLiteral("/print-queue"),
      QStringLiteral("/payment"),   QStringLiteral("/end-of-day"), QStringLiteral("/cash-out"),
      QStringLiteral("/records")};
  for (const QString& route : kSalesRoutes) {
    if (route == path) return true;
  }
  return false;
}

bool needsOpenDay(const QString& path) { return path == QLatin1String("/order"); }

bool forcedToCashOut(const QString& path) {
  return path == QLatin1String("/dashboard") || path == QLatin1String("/order");
}

// The slash that ends the prefix keeps a path such as "/legalese" from counting as a legal page.
bool isLegalRoute(const QString& path) {
  return path == QLatin1String("/legal") || path.startsWith(QLatin1String("/legal/"));
}

std::optional<std::string> RoutePermission::forRoute(const QString& path) {
  if (path == QLatin1String("/receipt-layout")) return std::string("settingsWrite");
  return std::nullopt;
}

}  // namespace quorvel

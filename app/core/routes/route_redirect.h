#pragma once

// The route table and the router's redirect, as plain functions of what they read, so every
// case is tested without a window.

#include "core/routes/route_location.h"

#include <QString>

#include <functional>
#include <optional>
#include <string>

namespace quorvel {

// Every page the router can show. `unknown` is its error page for a location that matches no
// route; `start` is "/", which the first redirect always replaces.
enum class RoutePage {
  unknown,
  start,
  login,
  join,
  registerOwner,
  welcome,
  records,
  legal,
  legalDocument,
  dashboard,
  takeout,
  tables,
  order,
  history,
  printQueue,
  payment,
  menuManagement,
  settings,
  endOfDay,
  cashOut,
  receiptLayout,
};

struct RouteMatch {
  RoutePage page = RoutePage::unknown;
  bool inShell = false;      // a child of the shell route: shown inside the app shell
  QString tableId;           // "/tables": the query parameter "tableId"
  bool autoStartPayment = false;  // "/tables": "action" equals "pay" exactly
  bool readOnly = false;     // "/records": the history in its sales-records mode
  QString legalDocument;     // "/legal/<slug>"
  bool operator==(const RouteMatch&) const = default;
};

RouteMatch matchRoute(const RouteLocation& location);

// What the redirect reads of the world at the moment it runs.
struct RedirectFacts {
  std::optional<std::string> uid;  // the signed-in user, none when signed out
  bool accountSetupHolds = false;  // a registration or join runs: "/register" and "/join" stay
  // "/records" (outside the shell's gates) is open only to a signed-in person whose standing is
  // working and whose till is open.
  bool salesRecordsOpen = false;
  // The slugs of the legal documents; "/legal/<slug>" naming none goes to "/legal".
  std::function<bool(const QString& slug)> isLegalDocument;
};

// The router's memory across redirects; lives as long as the router.
struct RedirectState {
  std::optional<std::string> lastUid;
  bool welcomePending = false;
};

// The location to go to instead, or none. `letGoOfDrafts` runs before a signed-out user is sent
// to "/login", so no leave guard asks.
std::optional<QString> redirectFor(const RouteLocation& location, const RedirectFacts& facts, RedirectState& state,
                                   const std::function<void()>& letGoOfDrafts);

// The header's title for a shell path.
QString shellTitleFor(const QString& path);

}  // namespace quorvel

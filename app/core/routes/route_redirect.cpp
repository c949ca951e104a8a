/*
 * Decides which page a location shows and whether the router must first go elsewhere. matchRoute
 * works from the location alone: fixed paths are tested first, then a table of shell paths.
 * redirectFor runs its checks in a fixed order (legal pages, account setup, signed-out, changed
 * user, welcome, sales records), and the first that applies gives the answer. What it learns is
 * kept in the caller's RedirectState, so successive calls must be given the same state object.
 */
#include "core/routes/route_redirect.h"

#include "core/routes/sales_routes.h"

#include <array>
#include <utility>

namespace quorvel {

namespace {

struct ShellChild {
  const char* path;
  RoutePage page;
};

constexpr std::array<ShellChild, 12> kShellChildren = {{
    {"/dashboard", RoutePage::dashboard},
    {"/takeout", RoutePage::takeout},
    {"/tables", RoutePage::tables},
    {"/order", RoutePage::order},
    {"/history", RoutePage::history},
    {"/print-queue", RoutePage::printQueue},
    {"/payment", RoutePage::payment},
    {"/menu-management", RoutePage::menuManagement},
    {"/settings", RoutePage::settings},
    {"/end-of-day", RoutePage::endOfDay},
    {"/cash-out", RoutePage::cashOut},
    {"/receipt-layout", RoutePage::receiptLayout},
}};

}  // namespace

RouteMatch matchRoute(const RouteLocation& location) {
  RouteMatch match;
  const QString& path = location.path;
  if (path == QLatin1String("/")) {
    match.page = RoutePage::start;
  } else if (path == QLatin1String("/login")) {
    match.page = RoutePage::login;
  } else if (path == QLatin1String("/join")) {
    match.page = RoutePage::join;
  } else if (path == QLatin1String("/register")) {
    match.page = RoutePage::registerOwner;
  } else if (path == QLatin1String("/welcome")) {
    match.page = RoutePage::welcome;
  } else if (path == QLatin1String("/records")) {
    match.page = RoutePage::records;
    match.readOnly = true;
  } else if (path == QLatin1String("/legal")) {
    match.page = RoutePage::legal;
  } else if (path.startsWith(QLatin1String("/legal/")) && path.count(QLatin1Char('/')) == 2 && path.size() > 7) {
    match.page = RoutePage::legalDocument;
    // Seven characters is the length of "/legal/", so "/legal/terms" gives "terms". The conditions
    // above keep out "/legal/" itself (no slug) and "/legal/a/b" (a third slash); both stay
    // unknown.
    match.legalDocument = path.mid(7);
  } else {
    for (const ShellChild& child : kShellChildren) {
      if (path == QLatin1String(child.path)) {
        match.page = child.page;
        match.inShell = true;
        break;
      }
    }
  }
  // For "/tables?tableId=t1&action=pay" this gives "t1" and true; with "action=Pay" the flag stays
  // false. A missing tableId leaves the text empty.
  if (match.page == RoutePage::tables) {
    match.tableId = location.queryValue(QStringLiteral("tableId"));
    match.autoStartPayment = location.queryValue(QStringLiteral("action")) == QLatin1String("pay");
  }
  return match;
}

std::optional<QString> redirectFor(const RouteLocation& location, const RedirectFacts& facts, RedirectState& state,
                                   const std::function<void()>& letGoOfDrafts) {
  const QString& path = location.path;
  if (isLegalRoute(path)) {
    if (path.startsWith(QLatin1String("/legal/"))) {
      const RouteMatch match = matchRoute(location);
      // An unset isLegalDocument counts every slug as unknown; it is tested before the call
      // because calling an empty std::function throws.
      const bool known = match.page == RoutePage::legalDocument && facts.isLegalDocument &&
                         facts.isLegalDocument(match.legalDocument);
      if (!known) return QStringLiteral("/legal");
    }
    return std::nullopt;
  }
  const bool entryPage = path == QLatin1String("/login") || path == QLatin1String("/register");
  const bool welcome = path == QLatin1String("/welcome");
  // Has to come before the uid checks: a user who becomes signed in while setup still runs would
  // otherwise be moved from either page to "/welcome". The state is left untouched.
  if (facts.accountSetupHolds && (path == QLatin1String("/register") || path == QLatin1String("/join"))) {
    return std::nullopt;
  }
  if (!facts.uid) {
    // Forgetting the user here means that signing in again, even as the same user, leads through
    // "/welcome" once more.
    state.lastUid.reset();
    state.welcomePending = true;
    if (path == QLatin1String("/login") || path == QLatin1String("/register") || path == QLatin1String("/join")) {
      return std::nullopt;
    }
    if (letGoOfDrafts) letGoOfDrafts();
    return QStringLiteral("/login");
  }
  // Also catches one user replacing another with no signed-out call in between.
  if (state.lastUid != facts.uid) {
    state.lastUid = facts.uid;
    state.welcomePending = true;
  }
  if (entryPage) return QStringLiteral("/welcome");
  if (welcome) {
    state.welcomePending = false;
    return std::nullopt;
  }
  // Must stand before the welcomePending test below, which would send this location back to
  // "/welcome". Once the flag is cleared, a plain "/dashboard" passes too.
  if (path == QLatin1String("/dashboard") && location.queryValue(QStringLiteral("welcomeComplete")) == QLatin1String("true")) {
    state.welcomePending = false;
    return std::nullopt;
  }
  if (state.welcomePending) return QStringLiteral("/welcome");
  // The route's own redirect: the sales records page stands outside the shell's gates.
  if (path == QLatin1String("/records") && !facts.salesRecordsOpen) return QStringLiteral("/dashboard");
  return std::nullopt;
}

// Matches the path exactly; one without an entry, such as "/print-queue", gets the fallback at the
// end.
QString shellTitleFor(const QString& path) {
  static const std::array<std::pair<const char*, const char*>, 10> kTitles = {{
      {"/dashboard", "Dashboard"},
      {"/takeout", "Takeout"},
      {"/tables", "Tables"},
      {"/order", "Orders"},
      {"/payment", "Payments"},
      {"/history", "History"},
      {"/menu-management", "Menu"},
      {"/settings", "Settings"},
      {"/end-of-day", "End of Day"},
      {"/cash-out", "Cash out"},
  }};
  for (const auto& [route, title] : kTitles) {
    if (path == QLatin1String(route)) return QString::fromUtf8(title);
  }
  return QStringLiteral("Quorvel");
}

}  // namespace quorvel

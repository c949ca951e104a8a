#pragma once

// One operational problem staff must act on, and the rules every alert source shares.

#include "core/providers/async_value.h"
#include "core/providers/known.h"

#include <QColor>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

// In urgency order: the sort key, most urgent first.
enum class AppAlertSeverity { error, warning, info };

struct AppAlert {
  QString id;  // stable key: the panel keeps one row per problem while the list changes
  AppAlertSeverity severity = AppAlertSeverity::warning;
  QString title;
  std::optional<QString> detail;
  std::optional<QString> actionLabel;
  std::optional<QString> actionRoute;
  std::function<void()> retry;  // re-reads data whose read failed

  // Retries compare by presence: a rebuilt source makes new callbacks for the same alert.
  bool operator==(const AppAlert& other) const {
    return id == other.id && severity == other.severity && title == other.title && detail == other.detail &&
           actionLabel == other.actionLabel && actionRoute == other.actionRoute &&
           bool(retry) == bool(other.retry);
  }
};

using AppAlerts = std::vector<AppAlert>;

QColor alertSeverityColour(AppAlertSeverity severity);

// A source's alerts from its async data: failed gives one "Couldn't check <what>" error with
// the retry; loading gives none (a slow read never raises a false alert); known gives build's.
template <class T, class Build>
AppAlerts alertsFrom(const AsyncValue<T>& value, const QString& what, const QString& id, std::function<void()> retry,
                     Build build) {
  switch (factState(value)) {
    case FactState::failed: {
      AppAlert alert;
      alert.id = id + QStringLiteral("-unreadable");
      alert.severity = AppAlertSeverity::error;
      alert.title = QStringLiteral("Couldn't check ") + what;
      alert.retry = std::move(retry);
      return {alert};
    }
    case FactState::loading:
      return {};
    case FactState::known:
      break;
  }
  return build(value.value());
}

// The sources' alerts in source order, sorted by severity; equal severities keep their order.
AppAlerts mergeAlerts(const std::vector<AppAlerts>& sources);

std::optional<AppAlertSeverity> topSeverity(const AppAlerts& alerts);

struct BellLook {
  QColor colour;
  QString icon;
  int badge = 0;  // shown only when above 0
  QString tooltip;
  bool operator==(const BellLook&) const = default;
};

BellLook bellLook(const AppAlerts& alerts);

}  // namespace quorvel

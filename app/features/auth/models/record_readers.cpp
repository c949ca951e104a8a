/*
 * Reads single fields out of loosely typed records and throws instead of putting in a default.
 * Permission maps are checked against the switch table in both directions, so neither an extra key
 * nor a missing one gets through.
 */
#include "features/auth/models/record_readers.h"

#include "core/errors/error_types.h"
#include "features/auth/models/permission_switches.h"

#include <QString>

#include <cmath>

namespace quorvel {

std::string requiredRecordText(const cloud::ValueMap& map, std::string_view key) {
  // An absent field, a value that isn't text and a text of nothing but white space all end at the
  // same throw.
  const cloud::Value* stored = map.find(key);
  const std::string* text = stored ? stored->textOrNull() : nullptr;
  if (text) {
    std::string trimmed = QString::fromStdString(*text).trimmed().toStdString();
    if (!trimmed.empty()) return trimmed;
  }
  throw MissingFieldException(std::string(key));
}

cloud::ValueMap parsePermissionSwitches(const cloud::Value* stored) {
  const cloud::ValueMap* map = stored ? stored->mapOrNull() : nullptr;
  if (!map) throw MissingFieldException("permissions", "not a map");
  // Unknown keys are gathered before throwing, so that one error names them all, separated by
  // commas.
  std::string unknown;
  for (const cloud::MapEntry& entry : *map) {
    if (isPermissionSwitch(entry.key)) continue;
    if (!unknown.empty()) unknown += ", ";
    unknown += entry.key;
  }
  if (!unknown.empty()) throw MissingFieldException("permissions", "unknown switches: " + unknown);
  cloud::ValueMap switches;
  // Walking the table instead of the stored map gives the result the table's order and makes a
  // missing key an error.
  for (const PermissionSwitch& entry : setupSwitches) {
    const cloud::Value* on = map->find(entry.key);
    if (!on || !on->isBool()) {
      throw MissingFieldException("permissions", "switch " + std::string(entry.key) + " is not a yes/no: " +
                                                     (on ? on->describe() : std::string("null")));
    }
    switches.set(std::string(entry.key), *on);
  }
  return switches;
}

double parseDiscountPercent(const cloud::Value* stored) {
  if (stored && stored->isNumber()) {
    const double percent = stored->asNumber();
    // Both ends count: 0 and 100 pass, 100.5 throws. NaN fails the comparisons and so throws as
    // well.
    if (percent >= 0 && percent <= 100) return percent;
  }
  throw MissingFieldException("maxDiscountPercent", "not a discount limit from 0 to 100: " +
                                                        (stored ? stored->describe() : std::string("null")));
}

}  // namespace quorvel

#pragma once

// Strict readers of the account records (members, roles, invites). Each throws
// MissingFieldException naming the field, with a detail where the value is there but wrong.

#include "core/data/firestore/value.h"

#include <string>
#include <string_view>

namespace quorvel {

// A text whose trimmed form is not empty; gives it trimmed.
std::string requiredRecordText(const cloud::ValueMap& map, std::string_view key);

// A map of exactly the five switch keys to yes/no, given back in switch order. Details: "not a
// map"; "unknown switches: <keys>"; "switch <key> is not a yes/no: <value>" (missing: null).
cloud::ValueMap parsePermissionSwitches(const cloud::Value* stored);

// A number from 0 to 100 inclusive, as a real; else "not a discount limit from 0 to 100: <value>".
double parseDiscountPercent(const cloud::Value* stored);

}  // namespace quorvel

/*
 * Validates ids by plain ASCII ranges and fixed positions, independent of locale, without changing
 * or trimming the text.
 */
#include "core/ledger/ledger_ids.h"

#include "core/errors/exceptions.h"

#include <chrono>

namespace quorvel {
namespace {

bool allDigits(std::string_view text) {
  for (const char c : text)
    if (c < '0' || c > '9') return false;
  return !text.empty();
}

// Expects digits only, at most four as called here, so the value cannot overflow; "0042" gives 42.
int toInt(std::string_view digits) {
  int value = 0;
  for (const char c : digits) value = value * 10 + (c - '0');
  return value;
}

}  // namespace

bool isLedgerBusinessId(std::string_view businessId) {
  if (businessId.empty() || businessId.size() > 128) return false;
  for (const char c : businessId) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

void requireLedgerBusinessId(std::string_view businessId) {
  if (!isLedgerBusinessId(businessId))
    throw StateError("The restaurant id cannot name a sales folder: only letters, digits, _ and - are allowed");
}

bool isDayId(std::string_view text) {
  // The length is settled first, which keeps the indexing and the substr calls below in range.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  const auto year = text.substr(0, 4), month = text.substr(5, 2), day = text.substr(8, 2);
  if (!allDigits(year) || !allDigits(month) || !allDigits(day)) return false;
  const std::chrono::year_month_day date{std::chrono::year{toInt(year)}, std::chrono::month{unsigned(toInt(month))},
                                         std::chrono::day{unsigned(toInt(day))}};
  // Digits alone do not make a date: ok() knows month lengths and leap years, so 2024-02-29 passes
  // while 2023-02-29 and month 13 fail.
  return date.ok();
}

// Upper-case hex digits are refused, so one value has just one accepted spelling.
bool isChainId(std::string_view text) {
  if (text.size() != 8) return false;
  for (const char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

}  // namespace quorvel

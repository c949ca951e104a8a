/*
 * Looks a key up in a JSON map and either hands back a typed value or throws with the offending
 * value attached. The readers share find, which gives a null pointer for an absent key, and
 * refuse, which never returns, so the code after a refuse can rely on the check before it. No text
 * is turned into a number or the reverse: a count stored as "3" is refused.
 */
#include "core/sales_domain/stored_fields.h"

#include "core/format/money.h"
#include "core/format/text_trim.h"

#include <cmath>
#include <limits>

namespace quorvel {

namespace stored_detail {

// A value that is not an object has no keys, so every key reads as absent. The pointer leads into
// the map and is good only while the map lives unchanged.
const StoredMap* find(const StoredMap& map, std::string_view key) {
  if (!map.is_object()) return nullptr;
  const auto it = map.find(key);
  return it == map.end() ? nullptr : &*it;
}

// An absent key has no value to attach, so the exception then carries a JSON null.
void refuse(const std::string& message, const StoredMap* value) {
  throw StoredFormatException(message, value == nullptr ? StoredMap() : *value);
}

}  // namespace stored_detail

using stored_detail::find;
using stored_detail::refuse;

namespace {

// A stored number as a double, or nothing when it is not one money arithmetic can take.
std::optional<double> readableNumber(const StoredMap& value) {
  double number = 0;
  // Unsigned is tested first because is_number_integer is true for unsigned values too; read as
  // signed, 18446744073709551615 would become -1.
  if (value.is_number_unsigned()) {
    number = double(value.get<std::uint64_t>());
  } else if (value.is_number_integer()) {
    number = double(value.get<std::int64_t>());
  } else if (value.is_number_float()) {
    number = value.get<double>();
  } else {
    return std::nullopt;
  }
  if (!std::isfinite(number) || std::fabs(number) > Money::kLimit) return std::nullopt;
  return number;
}

}  // namespace

std::string storedText(const StoredMap& map, std::string_view key) {
  const StoredMap* value = find(map, key);
  if (value == nullptr || !value->is_string()) refuse("missing " + std::string(key), value);
  return value->get<std::string>();
}

std::string storedNonBlankText(const StoredMap& map, std::string_view key) {
  std::string text = storedText(map, key);
  if (isBlankText(text)) refuse("blank " + std::string(key), find(map, key));
  return text;
}

std::optional<Instant> storedOptionalTime(const StoredMap& map, std::string_view key) {
  const StoredMap* value = find(map, key);
  if (value == nullptr || value->is_null()) return std::nullopt;
  Instant time;
  if (!value->is_string() || !Instant::tryParseLedgerText(value->get_ref<const std::string&>(), time)) {
    refuse(std::string(key) + " is not a UTC time", value);
  }
  return time;
}

Instant storedTime(const StoredMap& map, std::string_view key) {
  const StoredMap* value = find(map, key);
  // Absence and null are settled here, so the call below either gives a time or throws, and the
  // dereference never meets an empty optional.
  if (value == nullptr || value->is_null()) refuse("missing " + std::string(key), value);
  return *storedOptionalTime(map, key);
}

std::int64_t storedCount(const StoredMap& map, std::string_view key) {
  const StoredMap* value = find(map, key);
  if (value != nullptr && value->is_number_unsigned() &&
      value->get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<std::int64_t>::max())) {
    return std::int64_t(value->get<std::uint64_t>());
  }
  // An unsigned value too large for int64, such as 9223372036854775808, must not be read here,
  // where it would turn negative; it goes on to the refusal.
  if (value != nullptr && value->is_number_integer() && !value->is_number_unsigned()) return value->get<std::int64_t>();
  refuse("missing " + std::string(key), value);
}

double storedNumber(const StoredMap& map, std::string_view key) {
  const StoredMap* value = find(map, key);
  if (value != nullptr) {
    if (auto number = readableNumber(*value)) return *number;
  }
  refuse("missing " + std::string(key), value);
}

std::optional<double> storedCashReceived(const StoredMap& map, bool paymentIsCash) {
  const StoredMap* value = find(map, "cashReceived");
  if (value == nullptr || value->is_null()) return std::nullopt;
  const auto number = readableNumber(*value);
  // A stored 0 is refused rather than read as no cash.
  if (!number || *number <= 0) refuse("cashReceived is not an amount", value);
  if (!paymentIsCash) refuse("cashReceived on a payment not in cash", value);
  return number;
}

std::optional<std::string> storedOptionalText(const StoredMap& map, std::string_view key) {
  const StoredMap* value = find(map, key);
  if (value == nullptr || value->is_null()) return std::nullopt;
  if (!value->is_string()) throw StoredTypeException(std::string(key) + " is not a text", *value);
  return value->get<std::string>();
}

}  // namespace quorvel

#pragma once

#include "core/platform/instant.h"
#include "core/sales_domain/order_enums.h"
#include "core/sales_domain/stored_record_errors.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

// Strict readers of stored record fields. Each refusal is a StoredFormatException whose message
// names the key and whose source is the offending value. Every stored order and bill is read
// through them, so a damaged record is refused whole rather than shown half right.

using StoredMap = nlohmann::ordered_json;

std::string storedText(const StoredMap& map, std::string_view key);
std::string storedNonBlankText(const StoredMap& map, std::string_view key);
std::optional<Instant> storedOptionalTime(const StoredMap& map, std::string_view key);
Instant storedTime(const StoredMap& map, std::string_view key);
// A whole number held as an integer (2.0 is refused).
std::int64_t storedCount(const StoredMap& map, std::string_view key);
// Any number, integer or decimal, that money arithmetic accepts: finite and within 9e9.
double storedNumber(const StoredMap& map, std::string_view key);
// "cashReceived": absent or null gives nothing; a positive amount only on a cash payment.
std::optional<double> storedCashReceived(const StoredMap& map, bool paymentIsCash);
// Absent or null gives nothing, a text gives the text, any other kind is a StoredTypeException.
std::optional<std::string> storedOptionalText(const StoredMap& map, std::string_view key);

namespace stored_detail {
const StoredMap* find(const StoredMap& map, std::string_view key);
[[noreturn]] void refuse(const std::string& message, const StoredMap* value);
}  // namespace stored_detail

template <class E>
std::optional<E> storedOptionalEnum(const StoredMap& map, std::string_view key) {
  const StoredMap* value = stored_detail::find(map, key);
  if (value == nullptr || value->is_null()) return std::nullopt;
  if (value->is_string()) {
    if (auto found = enumByName<E>(value->get_ref<const std::string&>())) return found;
  }
  stored_detail::refuse("unknown " + std::string(key), value);
}

template <class E>
E storedEnum(const StoredMap& map, std::string_view key) {
  const StoredMap* value = stored_detail::find(map, key);
  if (value == nullptr || value->is_null()) stored_detail::refuse("missing " + std::string(key), value);
  return *storedOptionalEnum<E>(map, key);
}

}  // namespace quorvel

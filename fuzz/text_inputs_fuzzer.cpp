// What staff type and what arrives as text: money, decimals, rates, dates, day ids, times.

#include "core/format/business_day_format.h"
#include "core/format/decimal_input.h"
#include "core/format/http_date.h"
#include "core/ledger/ledger_time.h"
#include "core/sales_domain/cash_received.h"
#include "core/data/business/store_hours.h"
#include "fuzz_input.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace {

void requireFiniteOrNone(const std::optional<double>& value) {
  if (value && !std::isfinite(*value)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorvel;
  const std::string_view bytes = fuzz::bytesOf(data, size);
  const QString text = fuzz::textOf(bytes);
  fuzz::readOrRefuse([&] { requireFiniteOrNone(parseDecimalInput(text)); });
  fuzz::readOrRefuse([&] { requireFiniteOrNone(parsePriceInput(text)); });
  fuzz::readOrRefuse([&] { requireFiniteOrNone(parsePriceChangeInput(text)); });
  fuzz::readOrRefuse([&] { (void)bagFeeProblem(text); });
  fuzz::readOrRefuse([&] { (void)taxRateProblem(text); });
  fuzz::readOrRefuse([&] { (void)readChargeFields(text, text); });
  fuzz::readOrRefuse([&] { (void)parseCashReceived(text); });
  fuzz::readOrRefuse([&] { (void)cashReceivedPenceOf(text); });
  fuzz::readOrRefuse([&] {
    (void)readBusinessDate(text);
    (void)formatBusinessDay(text);
    (void)formatBusinessDayWithYear(text);
  });
  fuzz::readOrRefuse([&] { (void)parseHttpDate(text); });
  fuzz::readOrRefuse([&] {
    // A ledger time that reads writes back as the same text.
    if (const auto instant = readLedgerTime(bytes)) {
      if (!readLedgerTime(ledgerTimestamp(*instant))) __builtin_trap();
    }
  });
  fuzz::readOrRefuse([&] {
    // The device's copy of the opening hours; text that is not JSON throws the decoder's error,
    // which its one caller reports.
    try {
      (void)StoreHours::fromJsonText(bytes);
    } catch (const nlohmann::json::exception&) {
    }
  });
  return 0;
}

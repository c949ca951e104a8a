/*
 * Reduces five separately loaded values to one station state, and writes a running station's
 * set-up as a single text that can be compared. decideKitchenStation checks the values in a fixed
 * order and returns at the first one that settles the answer, so a running state is built only
 * when all five are known. The values it copies into that state are what autoPrintIdentity later
 * writes out. Nothing is kept between calls.
 */
#include "features/printing/services/kitchen_station.h"

#include "core/data/firestore/value.h"
#include "core/providers/known.h"

#include <cstdint>
#include <sstream>

namespace quorvel {

QString kitchenStationNeedName(KitchenStationNeed need) {
  switch (need) {
    case KitchenStationNeed::printing: return QStringLiteral("printing");
    case KitchenStationNeed::settings: return QStringLiteral("settings");
    case KitchenStationNeed::businessName: return QStringLiteral("businessName");
    case KitchenStationNeed::receiptLayout: return QStringLiteral("receiptLayout");
  }
  return {};
}

QString kitchenStationNeedLabel(KitchenStationNeed need) {
  switch (need) {
    case KitchenStationNeed::printing: return QStringLiteral("the printer settings");
    case KitchenStationNeed::settings: return QStringLiteral("the restaurant settings");
    case KitchenStationNeed::businessName: return QStringLiteral("the restaurant name");
    case KitchenStationNeed::receiptLayout: return QStringLiteral("the receipt layout");
  }
  return {};
}

// The first match wins: with the switch off and no printer ready the answer is printingOff, and
// noPrinter shows only after the switch is turned on.
std::optional<KitchenStationIdleReason> whyKitchenStationIdle(bool printingEnabled, const PrintStationSettings& station) {
  if (!printingEnabled) return KitchenStationIdleReason::printingOff;
  if (!station.isReady()) return KitchenStationIdleReason::noPrinter;
  if (!station.autoPrintKitchenTickets) return KitchenStationIdleReason::kitchenTicketsOff;
  return std::nullopt;
}

namespace {

// Waiting or unreadable for the first of the values that is not known, in the order given.
template <class T>
std::optional<KitchenStation> stationNotKnown(const AsyncValue<T>& value, KitchenStationNeed need) {
  switch (factState(value)) {
    case FactState::loading: return KitchenStation{KitchenStationWaiting{need}};
    case FactState::failed: return KitchenStation{KitchenStationUnreadable{need}};
    // None means the value is known, which is what lets the caller read value() afterwards.
    case FactState::known: break;
  }
  return std::nullopt;
}

// A stored value's full text: a map's keys in their order, texts quoted, numbers as written.
void writeLayoutValue(std::ostringstream& out, const cloud::Value& value) {
  // Maps and arrays call this function again for their items, so nested layouts are written in
  // full to the same stream.
  switch (value.kind()) {
    case cloud::Value::Kind::map: {
      out << '{';
      bool first = true;
      for (const auto& entry : value.asMap()) {
        if (!first) out << ", ";
        first = false;
        out << entry.key << ": ";
        writeLayoutValue(out, entry.value);
      }
      out << '}';
      return;
    }
    case cloud::Value::Kind::array: {
      out << '[';
      bool first = true;
      for (const auto& item : value.asArray()) {
        if (!first) out << ", ";
        first = false;
        writeLayoutValue(out, item);
      }
      out << ']';
      return;
    }
    // Uses the precision set on the stream by the caller. At the default of six digits, 0.1234567
    // and 0.1234568 would both be written as 0.123457 and a change would go unnoticed.
    case cloud::Value::Kind::real: out << value.asReal(); return;
    case cloud::Value::Kind::timestamp: out << value.asTimestamp().toLedgerText(); return;
    default: out << value.describe(); return;
  }
}

}  // namespace

KitchenStation decideKitchenStation(const AsyncValue<bool>& printingEnabled,
                                    const AsyncValue<PrintStationSettings>& station,
                                    const AsyncValue<BusinessSettings>& settings,
                                    const AsyncValue<std::string>& businessName,
                                    const AsyncValue<ReceiptLayoutSettings>& layout) {
  if (auto s = stationNotKnown(printingEnabled, KitchenStationNeed::printing)) return *s;
  if (auto s = stationNotKnown(station, KitchenStationNeed::printing)) return *s;
  // Decided before the other three values are looked at, so a device with printing off is idle
  // even while the layout is loading or has failed. Both value() calls rely on the two checks
  // above.
  if (auto reason = whyKitchenStationIdle(printingEnabled.value(), station.value())) return KitchenStationIdle{*reason};
  if (auto s = stationNotKnown(settings, KitchenStationNeed::settings)) return *s;
  if (auto s = stationNotKnown(businessName, KitchenStationNeed::businessName)) return *s;
  if (auto s = stationNotKnown(layout, KitchenStationNeed::receiptLayout)) return *s;
  return KitchenStationRunning{station.value(), settings.value(), businessName.value(), layout.value()};
}

std::string autoPrintIdentity(const SalesRepository* repository, const std::string& businessId,
                              const KitchenStationRunning& running) {
  std::ostringstream out;
  out.precision(15);
  // The repository counts by its address, not its content: another repository object gives a
  // different text even for the same business.
  out << reinterpret_cast<std::uintptr_t>(repository) << '|' << businessId << '|' << running.businessName << "|true|"
      << running.station.identity() << '|' << running.settings.taxRate << '|' << running.settings.currencyCode << '|'
      << running.settings.currencySymbol << '|';
  writeLayoutValue(out, cloud::Value(running.layout.toMap()));
  return out.str();
}

}  // namespace quorvel

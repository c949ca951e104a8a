/*
 * Gives each kind of fiscal event one shared spelling as a compile-time constant. The values are
 * stored data, not labels for display: if one is changed, rows already written keep the old text
 * and no longer compare equal to the constant.
 */
#pragma once

#include <string_view>

// Kinds of fiscal events, as stored in fiscal_events.kind.
namespace quorvel::fiscal_event_kind {

inline constexpr std::string_view kGenesis = "genesis";
inline constexpr std::string_view kDayCashedIn = "day_cashed_in";
inline constexpr std::string_view kDayCashedOut = "day_cashed_out";
inline constexpr std::string_view kOrderSubmitted = "order_submitted";
inline constexpr std::string_view kTakeoutPaid = "takeout_paid";
inline constexpr std::string_view kOrderVoided = "order_voided";
inline constexpr std::string_view kBillPaid = "bill_paid";
inline constexpr std::string_view kExport = "export";
inline constexpr std::string_view kAcceptance = "acceptance";
inline constexpr std::string_view kTrainingOn = "training_on";
inline constexpr std::string_view kTrainingOff = "training_off";

}  // namespace quorvel::fiscal_event_kind

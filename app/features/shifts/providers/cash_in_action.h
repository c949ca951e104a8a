#pragma once

// Cash In: opens the business day the store hours name now, after checking that this till may
// sell, training mode is off and the member may work.

#include "core/providers/async_value.h"
#include "core/providers/provider.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <string>

namespace quorvel {

inline constexpr const char* kLeaveTrainingToCashInMessage = "Leave training mode to cash in.";
inline constexpr const char* kCashInWithoutHoursMessage = "Cash in with no store hours.";

// Gives the day id it opened.
using CashInAction = std::function<QCoro::Task<std::string>()>;

// None while the real sales repository belongs to no restaurant; rebuilt with the repository.
extern const Provider<std::optional<CashInAction>> cashInProvider;

// True only when training mode is known to be on.
bool cashInBlockedByTraining(const AsyncValue<bool>& training);

}  // namespace quorvel

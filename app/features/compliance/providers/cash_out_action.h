#pragma once

// Cash Out: ends the open day on this till after the training, member and closing-job checks,
// then saves the changed days' sheets to Documents.

#include "core/providers/provider.h"
#include "features/compliance/closing_tasks/closing_jobs_rule.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <string>

namespace quorvel {

struct CashOutOutcome {
  ClosingJobsCheck closingJobs;  // the verdict the cash out went ahead with
};

using CashOutAction = std::function<QCoro::Task<CashOutOutcome>(std::string dayId)>;

// None while the real sales repository belongs to no restaurant.
extern const Provider<std::optional<CashOutAction>> cashOutProvider;

inline constexpr const char* kLeaveTrainingToCashOutMessage = "Leave training mode to cash out.";

}  // namespace quorvel

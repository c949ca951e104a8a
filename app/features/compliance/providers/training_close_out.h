#pragma once

// Leaving training mode closes the training sales file out: tables settled, takeout collected,
// print jobs cancelled, sheets saved. The switch itself is TrainingModeController's.

#include "core/data/business/business_settings.h"
#include "core/providers/provider.h"
#include "core/providers/provider_override.h"
#include "features/auth/models/member_model.h"
#include "features/compliance/records/records_export.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quorvel {

class SalesRepository;

// One close-out run over the training file. Each step, and each visit and ticket within one, is
// guarded: a failure is reported ("training close-out: <step>") and the run goes on.
struct TrainingCloseOut {
  std::shared_ptr<SalesRepository> training;
  std::function<BusinessSettings()> settings;
  std::function<std::optional<std::string>()> uid;
  std::function<std::optional<std::string>()> actorName;
  MemberReader member;
  ExportFileSink sink;
  RunningEnvironment running;

  // Never throws.
  QCoro::Task<void> run() const;
};

using TrainingCloseOutRun = std::function<QCoro::Task<void>()>;
extern const Provider<TrainingCloseOutRun> trainingCloseOutProvider;

// The close-out and the signed-in uid for leaving training mode (trainingLeaveStepsProvider); the
// app's container is made with it, so the sales files need not know this feature.
ProviderOverride trainingLeaveStepsOfThisApp();

}  // namespace quorvel

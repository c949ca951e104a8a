#pragma once

// Leaving training mode: the close-out of the training sales file (tables settled, takeout
// collected, print jobs cancelled, sheets saved), then the switch recorded in the real file.

#include "core/data/business/business_settings.h"
#include "core/providers/provider.h"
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

  // Never throws.
  QCoro::Task<void> run() const;
};

using TrainingCloseOutRun = std::function<QCoro::Task<void>()>;
extern const Provider<TrainingCloseOutRun> trainingCloseOutProvider;

// The one switch of training mode, off; a second call waits for the first, then finds training
// already off. Raises the friendly refusals; a failed record keeps training on.
class TrainingModeSwitch {
 public:
  explicit TrainingModeSwitch(Ref ref);
  QCoro::Task<void> setEnabled();

  struct Pending;

 private:
  Ref ref_;
  std::shared_ptr<Pending> pending_;
};
extern const Provider<std::shared_ptr<TrainingModeSwitch>> trainingModeSwitchProvider;

// The leaving the app's container gives sign-out and the Leave Training actions.
QCoro::Task<void> leaveTrainingModeNow(Ref ref);

}  // namespace quorvel

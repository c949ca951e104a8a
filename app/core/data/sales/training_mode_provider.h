#pragma once

#include "core/providers/async_value.h"
#include "core/providers/known.h"
#include "core/providers/notifier_provider.h"
#include "core/providers/provider.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quorvel {

class SalesRepository;

// What leaving training mode needs from the features above the sales files: the signed-in uid at
// call time, and the close-out of the training file (which never raises). The app's container
// supplies them; a container without them can't leave training, so nothing is left unsettled.
struct TrainingLeaveSteps {
  std::function<std::optional<std::string>()> uid;
  std::function<QCoro::Task<void>()> closeOut;
};
extern const Provider<TrainingLeaveSteps> trainingLeaveStepsProvider;

// Whether training mode is on: the newest training switch event of the real sales file says so;
// false while no restaurant is set. Follows the real repository, so a new restaurant or reopened
// files read it again. Leaving is the only switch there is.
class TrainingModeController : public Notifier<AsyncValue<bool>>,
                               public std::enable_shared_from_this<TrainingModeController> {
 public:
  TrainingModeController();
  ~TrainingModeController() override;
  AsyncValue<bool> build(Ref& ref) override;

  // Leaves training mode: closes the training file out, then records the switch in the real
  // file. One switch at a time: a second call waits for the first, then finds training off.
  // Raises the friendly refusals; a failed record keeps training on.
  virtual QCoro::Task<void> setEnabled();

  struct Shared;

 protected:
  // Sets the flag and drops any reading still on its way.
  void settle(AsyncValue<bool> value);

 private:
  static QCoro::Task<void> readInto(std::shared_ptr<Shared> shared, std::uint64_t reading,
                                    std::shared_ptr<SalesRepository> real);
  static QCoro::Task<void> oneSwitchAtATime(std::shared_ptr<TrainingModeController> self);
  static QCoro::Task<void> switchOff(std::shared_ptr<TrainingModeController> self);
  std::shared_ptr<Shared> shared_;
};

extern const NotifierProvider<TrainingModeController> trainingModeProvider;

// The known flag; "Still loading. Try again." while it loads; its failure itself when failed.
inline bool requireTrainingMode(const AsyncValue<bool>& training) { return requireKnown(training); }

}  // namespace quorvel

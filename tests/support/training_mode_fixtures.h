#pragma once

// Training mode as a test sets it, without sales files: a fixed flag, or one built from the
// test's own providers. Leaving runs the test's step (when given), then turns the flag off.

#include "core/data/sales/training_mode_provider.h"
#include "core/providers/provider_override.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <utility>

namespace quorvel::testing {

class TrainingModeDouble : public TrainingModeController {
 public:
  using Build = std::function<AsyncValue<bool>(Ref&)>;
  using Leave = std::function<QCoro::Task<void>()>;
  TrainingModeDouble(Build build, Leave leave) : build_(std::move(build)), leave_(std::move(leave)) {}
  AsyncValue<bool> build(Ref& ref) override { return build_(ref); }
  QCoro::Task<void> setEnabled() override { return leaveThen(std::static_pointer_cast<TrainingModeDouble>(shared_from_this())); }

 private:
  static QCoro::Task<void> leaveThen(std::shared_ptr<TrainingModeDouble> self) {
    if (self->leave_) {
      auto leaving = self->leave_();
      co_await std::move(leaving);
    }
    if (self->mounted()) self->settle(AsyncValue<bool>::data(false));
  }
  Build build_;
  Leave leave_;
};

inline ProviderOverride trainingModeFrom(TrainingModeDouble::Build build, TrainingModeDouble::Leave leave = {}) {
  return trainingModeProvider.overrideWith([build = std::move(build), leave = std::move(leave)] {
    return std::static_pointer_cast<TrainingModeController>(std::make_shared<TrainingModeDouble>(build, leave));
  });
}

inline ProviderOverride trainingModeIs(AsyncValue<bool> value, TrainingModeDouble::Leave leave = {}) {
  return trainingModeFrom([value = std::move(value)](Ref&) { return value; }, std::move(leave));
}

inline ProviderOverride trainingModeIs(bool on, TrainingModeDouble::Leave leave = {}) {
  return trainingModeIs(AsyncValue<bool>::data(on), std::move(leave));
}

}  // namespace quorvel::testing

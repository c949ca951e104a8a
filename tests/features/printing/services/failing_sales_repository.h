#pragma once

// A sales repository that passes everything to a real one, except the print-job steps named in
// `failures`: each fails that many times (a negative count: always) with a file error, before
// reaching the file. `endedWatches` makes the next watches of the print jobs end at once.

#include "support/forwarding_sales_repository.h"
#include "core/errors/exceptions.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quorvel::testing {

class FailingSalesRepository final : public ForwardingSalesRepository {
 public:
  using ForwardingSalesRepository::ForwardingSalesRepository;

  std::map<std::string, int> failures;
  std::vector<std::string> calls;  // the print-job steps asked for, failed or not
  int endedWatches = 0;
  int watches = 0;

  QCoro::Task<std::optional<OrderModel>> claimPrintJob(OrderModel order, std::string deviceId, std::chrono::microseconds stale) override {
    return step("claim", [=, this]() { return inner->claimPrintJob(order, deviceId, stale); });
  }
  QCoro::Task<void> recordPrintCopies(OrderModel order, std::int64_t copiesDone, std::string deviceId) override {
    return step("copies " + std::to_string(copiesDone), [=, this]() { return inner->recordPrintCopies(order, copiesDone, deviceId); }, "copies");
  }
  QCoro::Task<void> completePrintJob(OrderModel order, std::string deviceId) override {
    return step("complete", [=, this]() { return inner->completePrintJob(order, deviceId); });
  }
  QCoro::Task<void> releasePrintJob(OrderModel order, std::string deviceId) override {
    return step("release", [=, this]() { return inner->releasePrintJob(order, deviceId); });
  }
  QCoro::Task<void> failPrintJob(OrderModel order, std::string deviceId, std::string message) override {
    return step("fail", [=, this]() { return inner->failPrintJob(order, deviceId, message); });
  }
  QCoro::Task<void> holdPrintedUnrecorded(OrderModel order, std::string deviceId, std::string message) override {
    return step("hold", [=, this]() { return inner->holdPrintedUnrecorded(order, deviceId, message); });
  }
  Stream<OrderList> watchPrintJobs() override {
    ++watches;
    if (endedWatches > 0) {
      --endedWatches;
      return Stream<OrderList>::empty();
    }
    return inner->watchPrintJobs();
  }

 private:
  bool shouldFail(const std::string& key) {
    auto it = failures.find(key);
    if (it == failures.end() || it->second == 0) return false;
    if (it->second > 0) --it->second;
    return true;
  }
  // The step runs (and its task starts) only when it is not to fail.
  template <class Run>
  auto step(std::string name, Run run, std::string key = {}) -> decltype(run()) {
    calls.push_back(name);
    if (shouldFail(key.empty() ? name : key)) return failed<decltype(run())>(name);
    return run();
  }
  template <class Task>
  static Task failed(std::string name) {
    co_await std::suspend_never{};
    throw StateError("the sales file refused " + name);
  }
};

}  // namespace quorvel::testing

#pragma once

#include "core/providers/providers.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quorvel {

class AutoPrintService;
class PrintStationRegistry;
class SalesRepository;
struct KitchenStationRunning;

// Keeps this device's automatic kitchen-ticket printing running while the till is open, one
// service per sales repository (the real file, and the training file while training mode is on),
// and tells the crash sink which restaurant is current. A service is replaced when what it was
// started for changes, kept when nothing did, and forgotten without stopping while sign-out
// finishes the sales work (that stops every print station itself).
class AutoPrintBootstrap {
 public:
  explicit AutoPrintBootstrap(ProviderContainer& container);
  ~AutoPrintBootstrap();
  AutoPrintBootstrap(const AutoPrintBootstrap&) = delete;
  AutoPrintBootstrap& operator=(const AutoPrintBootstrap&) = delete;

  // The running service for the real (false) or training (true) file, or null.
  AutoPrintService* service(bool training) const;

 private:
  struct Running {
    std::string key;
    std::shared_ptr<AutoPrintService> service;
  };
  void update();
  void keep(bool training, const std::shared_ptr<SalesRepository>& repository, const KitchenStationRunning& running);
  void stop(bool training);
  void stopAll();

  ProviderContainer& container_;
  std::shared_ptr<PrintStationRegistry> registry_;
  std::map<bool, Running> running_;
  std::vector<ProviderSubscription> subscriptions_;
  bool updating_ = false;
  bool again_ = false;
};

}  // namespace quorvel

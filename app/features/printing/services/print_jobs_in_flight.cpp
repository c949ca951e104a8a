#include "features/printing/services/print_jobs_in_flight.h"

namespace quorvel {

std::set<std::string>& PrintJobsInFlight::ids() {
  static std::set<std::string> inFlight;
  return inFlight;
}

bool PrintJobsInFlight::contains(const std::string& orderId) { return ids().contains(orderId); }
void PrintJobsInFlight::add(const std::string& orderId) { ids().insert(orderId); }
void PrintJobsInFlight::remove(const std::string& orderId) { ids().erase(orderId); }
void PrintJobsInFlight::clearForTest() { ids().clear(); }

std::map<std::string, PrintedNotRecorded::Entries>& PrintedNotRecorded::files() {
  static std::map<std::string, Entries> byFile;
  return byFile;
}

PrintedNotRecorded::Entries& PrintedNotRecorded::of(const std::string& businessId, bool training) {
  return files()[businessId + "|" + (training ? "training" : "real")];
}

void PrintedNotRecorded::clearForTest() { files().clear(); }

}  // namespace quorvel

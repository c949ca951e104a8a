#pragma once

// Print state that outlives any one auto-print service, kept as parts of the ProcessState: the
// tickets being printed on this device right now, and the tickets that printed in full while their
// completion could not be written (a service that replaces another for the same file inherits them).

#include "core/sales_domain/order_model.h"

#include <map>
#include <set>
#include <string>

namespace quorvel {

class PrintJobsInFlight {
 public:
  bool contains(const std::string& orderId) const { return ids_.contains(orderId); }
  void add(const std::string& orderId) { ids_.insert(orderId); }
  void remove(const std::string& orderId) { ids_.erase(orderId); }

 private:
  std::set<std::string> ids_;
};

struct PrintedNotRecordedEntry {
  bool held = false;  // the sales file marks it; only a person settles it now
  OrderModel job;
};

class PrintedNotRecorded {
 public:
  using Entries = std::map<std::string, PrintedNotRecordedEntry>;  // by order id
  // The entries of one sales file ("<businessId>|real" or "|training"), made empty on first use.
  Entries& of(const std::string& businessId, bool training);

 private:
  std::map<std::string, Entries> files_;
};

}  // namespace quorvel

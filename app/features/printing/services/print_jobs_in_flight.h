#pragma once

// Process-wide print state that outlives any one auto-print service: the tickets being printed
// on this device right now, and the tickets that printed in full while their completion could not
// be written (a service that replaces another for the same file inherits them).

#include "core/sales_domain/order_model.h"

#include <map>
#include <set>
#include <string>

namespace quorvel {

class PrintJobsInFlight {
 public:
  static bool contains(const std::string& orderId);
  static void add(const std::string& orderId);
  static void remove(const std::string& orderId);
  // Tests start from an empty set.
  static void clearForTest();

 private:
  static std::set<std::string>& ids();
};

struct PrintedNotRecordedEntry {
  bool held = false;  // the sales file marks it; only a person settles it now
  OrderModel job;
};

class PrintedNotRecorded {
 public:
  using Entries = std::map<std::string, PrintedNotRecordedEntry>;  // by order id
  // The entries of one sales file ("<businessId>|real" or "|training"), made empty on first use.
  static Entries& of(const std::string& businessId, bool training);
  static void clearForTest();

 private:
  static std::map<std::string, Entries>& files();
};

}  // namespace quorvel

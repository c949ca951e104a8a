#pragma once

#include "core/data/firestore/value.h"

namespace quorvel {

// What a new restaurant still lacks in the cloud, from what was read before writing.
struct BusinessBootstrapPlan {
  bool businessMissing = false;
  bool mainCategoryMissing = false;
  bool closingTasksMissing = false;
  bool joinCodeMissing = false;

  // `storedJoinCode`: the restaurant document's "joinCode" (nullptr when absent).
  static BusinessBootstrapPlan from(bool businessExists, bool closingTasksExist, bool mainCategoryExists,
                                    const cloud::Value* storedJoinCode);
  // A text with something other than white space.
  static bool hasUsableJoinCode(const cloud::Value* stored);

  bool operator==(const BusinessBootstrapPlan&) const = default;
};

}  // namespace quorvel

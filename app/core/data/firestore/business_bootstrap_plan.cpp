/*
 * Turns the results of earlier reads into flags for what is still to be created; it reads and
 * writes nothing itself.
 */
#include "core/data/firestore/business_bootstrap_plan.h"

#include <QString>

namespace quorvel {

// A null pointer, a value that is not text and a text such as "  ", which trims to nothing, all
// count as no code.
bool BusinessBootstrapPlan::hasUsableJoinCode(const cloud::Value* stored) {
  const std::string* text = stored ? stored->textOrNull() : nullptr;
  return text && !QString::fromStdString(*text).trimmed().isEmpty();
}

BusinessBootstrapPlan BusinessBootstrapPlan::from(bool businessExists, bool closingTasksExist, bool mainCategoryExists,
                                                  const cloud::Value* storedJoinCode) {
  return BusinessBootstrapPlan{
      .businessMissing = !businessExists,
      .mainCategoryMissing = !mainCategoryExists,
      .closingTasksMissing = !closingTasksExist,
      .joinCodeMissing = !hasUsableJoinCode(storedJoinCode),
  };
}

}  // namespace quorvel

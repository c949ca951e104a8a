#pragma once

#include <string>

namespace quorvel {

// Ids of new menu records. Counters are process-wide, so ids made in the same microsecond differ.
// "category_" + microseconds since the epoch + "_" + n.
std::string newCategoryId();
// "answer_" + microseconds since the epoch + "_" + n.
std::string newAnswerId();

}  // namespace quorvel

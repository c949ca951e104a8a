#pragma once

#include <string_view>

namespace quorvel {

// A held kitchen ticket: printed, but its completion could not be recorded, so it stays
// "printing" with the hold's message until staff mark it printed.
inline constexpr std::string_view heldPrintJobSql = "print_status = 'printing' AND print_error IS NOT NULL";

}  // namespace quorvel

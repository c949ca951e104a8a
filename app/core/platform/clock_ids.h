#pragma once

#include <cstdint>
#include <string>

namespace quorvel {

// Microseconds of Clock::current() for ids made from the clock ("session_<micros>",
// "order_<micros>", ...). Strictly increasing within a run: when the clock has not moved past
// the last one handed out, the next free microsecond is given, so two ids never share a value.
std::int64_t nextClockIdMicros();

// prefix + nextClockIdMicros() in decimal digits.
std::string nextClockId(const std::string& prefix);

}  // namespace quorvel

#pragma once

#include "core/platform/instant.h"

#include <QString>

#include <optional>

namespace quorvel {

// Reads the fixed date form of an HTTP "Date" header ("Mon, 05 Jan 2026 14:03:09 GMT"), white
// space around it allowed. Anything else, and any impossible date or time (31 Feb, hour 24,
// second 60), gives none. The weekday name is not checked against the date.
std::optional<Instant> parseHttpDate(const QString& header);

}  // namespace quorvel

#pragma once

#include "core/platform/instant.h"

#include <QCoro/QCoroTask>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

class QNetworkAccessManager;

namespace quorvel {

// Reads an HTTP "Date" header text; none when it isn't one.
using HttpDateParser = std::function<std::optional<Instant>(const std::string&)>;

inline constexpr std::chrono::seconds serverClockTimeout{10};

// The server's time minus the device's, measured with one HEAD request against the midpoint of
// the request. None when the request times out (10 seconds on Clock::current()) or the
// connection fails; any answer with a readable "Date" serves, whatever its status. Throws
// FormatException "the server sent no readable Date" when the answer has none, and
// NetworkException for other request errors.
QCoro::Task<std::optional<std::chrono::microseconds>> measureServerClockOffset(
    QNetworkAccessManager& client, std::function<Instant()> clock, QUrl address, HttpDateParser parseDate);

}  // namespace quorvel

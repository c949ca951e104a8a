#pragma once

#include <QString>

#include <exception>
#include <optional>
#include <string>

namespace quorvel {

// The sentence shown to staff for a failure: a friendly error's own message, a fixed text for a
// kind of error the till knows, else `fallback` (or a general "try again" text without one).
// Never throws; a null error gives the fallback.
QString friendlyError(const std::exception_ptr& error, const std::optional<QString>& fallback = std::nullopt);

// Texts for the cloud document store's error codes ("permission-denied", "unavailable", ...).
QString firestoreErrorMessage(const std::string& code, const std::optional<QString>& fallback = std::nullopt);

// Texts for the authentication service's error codes ("wrong-password", "user-disabled", ...).
QString authErrorMessage(const std::string& code, const std::optional<QString>& fallback = std::nullopt);

}  // namespace quorvel

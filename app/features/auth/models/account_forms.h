#pragma once

// The rules of the account forms (sign-in, registration). Lengths count UTF-16 code units.

#include <QString>

#include <optional>

namespace quorvel {

// Trimmed: empty "Enter a name", above 60 "Use 60 characters or fewer".
std::optional<QString> displayNameProblem(const QString& name);
// Trimmed: empty "Enter your restaurant name", above 120 "Use 120 characters or fewer".
std::optional<QString> businessNameProblem(const QString& name);
// Not trimmed: shorter than 6 "Use at least 6 characters".
std::optional<QString> passwordProblem(const QString& password);
// Empty or without "@": "Enter a valid email".
std::optional<QString> emailProblem(const QString& email);

}  // namespace quorvel

/*
 * Checks the fields of the account forms one at a time: no value means the input is accepted,
 * otherwise the returned text is the message to show.
 */
#include "features/auth/models/account_forms.h"

namespace quorvel {

std::optional<QString> displayNameProblem(const QString& name) {
  // Trims only to measure: spaces alone count as empty, and the caller still holds the untrimmed
  // text.
  const qsizetype length = name.trimmed().size();
  if (length == 0) return QStringLiteral("Enter a name");
  if (length > 60) return QStringLiteral("Use 60 characters or fewer");
  return std::nullopt;
}

std::optional<QString> businessNameProblem(const QString& name) {
  const qsizetype length = name.trimmed().size();
  if (length == 0) return QStringLiteral("Enter your restaurant name");
  if (length > 120) return QStringLiteral("Use 120 characters or fewer");
  return std::nullopt;
}

std::optional<QString> passwordProblem(const QString& password) {
  // Spaces count as characters here, so six of them pass.
  if (password.size() < 6) return QStringLiteral("Use at least 6 characters");
  return std::nullopt;
}

std::optional<QString> emailProblem(const QString& email) {
  if (email.isEmpty() || !email.contains(QLatin1Char('@'))) return QStringLiteral("Enter a valid email");
  return std::nullopt;
}

}  // namespace quorvel

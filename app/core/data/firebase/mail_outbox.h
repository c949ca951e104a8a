#pragma once

// Mails the accounts service "sends": kept in an outbox that a test, or the owner on this
// machine, can open. Each carries the one-time action code its link would carry.

#include "core/platform/instant.h"

#include <string>
#include <vector>

namespace quorvel::cloud {

struct OutboxMail {
  enum class Kind { verifyEmail, passwordReset };
  Kind kind = Kind::verifyEmail;
  std::string to;
  std::string subject;
  std::string body;
  std::string actionCode;
  Instant sentAt;
  bool operator==(const OutboxMail&) const = default;
};

}  // namespace quorvel::cloud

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

// A mail as stored JSON. The action code stays out: stores keep only its hash, so a copy of
// them opens no account; a mail read back has no code. FormatException for a text it did not write.
std::string encodeOutboxMail(const OutboxMail& mail);
OutboxMail decodeOutboxMail(const std::string& text);

}  // namespace quorvel::cloud

#pragma once

// A personal invite: the name, e-mail address and role the owner chose for one person, stored at
// businesses/<id>/invites/<code>. The code is the document id and the invite's only secret.

#include "core/data/firestore/value.h"
#include "core/platform/instant.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quorvel {

struct InviteModel {
  std::string inviteCode;  // the document id, not stored as a field
  std::string businessId;
  std::string name;
  std::string email;
  std::string roleName;
  std::string roleId;
  cloud::ValueMap permissions;  // the five switches
  double maxDiscountPercent = 0;
  std::string status;  // "pending" or "used"
  Instant expiresAt;
  Instant createdAt;
  std::string createdByUid;

  static constexpr std::int64_t kLifetimeSeconds = 7200;

  // The stored fields in their order; the times become cloud timestamps.
  cloud::ValueMap toMap() const;
  // Throws FormatException for a status or time that is not one, MissingFieldException for the rest.
  static InviteModel fromMap(const cloud::ValueMap& data, const std::string& documentId);
  // "pending" and the clock before expiresAt.
  bool isPending() const;

  bool operator==(const InviteModel&) const = default;
};

// No free code was found; not a friendly message, so screens show their own fallback text.
class InviteCodeExhausted : public std::runtime_error {
 public:
  explicit InviteCodeExhausted(int attempts);
  int attempts() const { return attempts_; }

 private:
  int attempts_;
};

inline constexpr std::string_view kInviteCodeAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
inline constexpr int kInviteCodeLength = 8;

// Eight characters, each drawn on its own from the system's secure random source.
std::string drawInviteCode();

// Typed codes become document ids, so only their exact shapes are looked up: trimmed and
// upper-cased, "QRV-", 1 to 4 letters, "-" and 1000..9999; an invite code of 8 characters of
// the alphabet. None for anything else.
std::optional<std::string> joinCodeShape(std::string_view typed);
std::optional<std::string> inviteCodeShape(std::string_view typed);

// The first two characters and "…": how an invite code appears in reports.
std::string maskedInviteCode(std::string_view code);

}  // namespace quorvel

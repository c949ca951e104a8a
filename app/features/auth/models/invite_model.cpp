/*
 * Converts invites to and from their stored fields, draws new invite codes and checks typed ones.
 * The code travels outside the map: toMap leaves it out and fromMap takes it back from the
 * document id. The two shape functions normalise what was typed before testing it, and return the
 * normalised code for the lookup.
 */
#include "features/auth/models/invite_model.h"

#include "core/errors/exceptions.h"
#include "core/platform/clock.h"
#include "features/auth/models/record_readers.h"

#include <QRandomGenerator>
#include <QString>

namespace quorvel {
namespace {

// A missing field and one of another type fail alike, with the key named in the message.
Instant inviteTimestamp(const cloud::ValueMap& data, std::string_view key) {
  const cloud::Value* stored = data.find(key);
  if (!stored || !stored->isTimestamp()) throw FormatException(std::string(key) + " is not a timestamp");
  return stored->asTimestamp();
}

// Goes through QString so that trimming and upper-casing follow Unicode rules. The result is UTF-8
// again, so the size checks in the callers count bytes, not characters.
std::string trimmedUpper(std::string_view typed) {
  return QString::fromUtf8(typed.data(), qsizetype(typed.size())).trimmed().toUpper().toStdString();
}

}  // namespace

// The keys must match those fromMap reads, or a stored invite can't be read back.
cloud::ValueMap InviteModel::toMap() const {
  return cloud::ValueMap{{"businessId", businessId},
                         {"name", name},
                         {"email", email},
                         {"roleName", roleName},
                         {"roleId", roleId},
                         {"permissions", permissions},
                         {"maxDiscountPercent", maxDiscountPercent},
                         {"status", status},
                         {"expiresAt", expiresAt},
                         {"createdAt", createdAt},
                         {"createdByUid", createdByUid}};
}

InviteModel InviteModel::fromMap(const cloud::ValueMap& data, const std::string& documentId) {
  InviteModel invite;
  invite.inviteCode = documentId;
  const cloud::Value* status = data.find("status");
  const std::string* statusText = status ? status->textOrNull() : nullptr;
  // The status is tested before the other fields, so a record with several faults reports this
  // one. A missing or non-text status appears as "(none)".
  if (!statusText || (*statusText != "pending" && *statusText != "used"))
    throw FormatException("not an invite status: " + (statusText ? *statusText : std::string("(none)")));
  invite.status = *statusText;
  invite.businessId = requiredRecordText(data, "businessId");
  invite.name = requiredRecordText(data, "name");
  invite.email = requiredRecordText(data, "email");
  invite.roleName = requiredRecordText(data, "roleName");
  invite.roleId = requiredRecordText(data, "roleId");
  invite.permissions = parsePermissionSwitches(data.find("permissions"));
  invite.maxDiscountPercent = parseDiscountPercent(data.find("maxDiscountPercent"));
  invite.expiresAt = inviteTimestamp(data, "expiresAt");
  invite.createdAt = inviteTimestamp(data, "createdAt");
  invite.createdByUid = requiredRecordText(data, "createdByUid");
  return invite;
}

// The comparison is strict: at the very moment of expiresAt the invite is no longer pending.
// Expiry shows only here, since the status text stays "pending".
bool InviteModel::isPending() const { return status == "pending" && Clock::current().now() < expiresAt; }

InviteCodeExhausted::InviteCodeExhausted(int attempts)
    : std::runtime_error("InviteCodeExhausted: no free invite code in " + std::to_string(attempts) + " attempts"),
      attempts_(attempts) {}

std::string drawInviteCode() {
  std::string code;
  // bounded(n) gives 0 to n - 1, so the index stays inside the alphabet. With 32 characters and 8
  // draws there are 2^40 possible codes, about 1.1 million million.
  for (int i = 0; i < kInviteCodeLength; ++i)
    code += kInviteCodeAlphabet[QRandomGenerator::system()->bounded(int(kInviteCodeAlphabet.size()))];
  return code;
}

// " qrv-ab-1234 " becomes "QRV-AB-1234": the second dash is at 6, which leaves 2 letters, and the
// digits are "1234".
std::optional<std::string> joinCodeShape(std::string_view typed) {
  const std::string code = trimmedUpper(typed);
  // With start position 0, rfind tests the beginning of the text only and doesn't search the rest.
  if (code.rfind("QRV-", 0) != 0) return std::nullopt;
  // The search starts at 4 to pass over the prefix's own dash.
  const std::size_t dash = code.find('-', 4);
  if (dash == std::string::npos) return std::nullopt;
  const std::size_t letters = dash - 4;
  if (letters < 1 || letters > 4) return std::nullopt;
  for (std::size_t i = 4; i < dash; ++i)
    if (code[i] < 'A' || code[i] > 'Z') return std::nullopt;
  const std::string digits = code.substr(dash + 1);
  // Four digits without a leading zero are exactly 1000 to 9999. Anything after them makes the
  // text too long, so it is refused as well.
  if (digits.size() != 4 || digits[0] == '0') return std::nullopt;
  for (char c : digits)
    if (c < '0' || c > '9') return std::nullopt;
  return code;
}

std::optional<std::string> inviteCodeShape(std::string_view typed) {
  const std::string code = trimmedUpper(typed);
  if (code.size() != std::size_t(kInviteCodeLength)) return std::nullopt;
  // The alphabet has no I, O, 0 or 1, so a code typed with one of these is refused, not corrected.
  for (char c : code)
    if (kInviteCodeAlphabet.find(c) == std::string_view::npos) return std::nullopt;
  return code;
}

std::string maskedInviteCode(std::string_view code) {
  // The min keeps short input whole: "ABCD2345" gives "AB…", "A" gives "A…" and an empty code just
  // "…".
  return std::string(code.substr(0, std::min<std::size_t>(2, code.size()))) + "…";
}

}  // namespace quorvel

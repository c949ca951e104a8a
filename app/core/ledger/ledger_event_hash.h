#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

// prev_hash of the first event of a file.
inline constexpr std::string_view kLedgerGenesisPrevHash =
    "0000000000000000000000000000000000000000000000000000000000000000";

// SHA-256, as 64 lower-case hex digits, of an event's eight fields joined by U+0000: seq, kind,
// occurred_at, register_id, actor_uid (empty when none), ref_id, payload, prev_hash. Each row
// hashes its predecessor's hash, so removing, changing or reordering a fact breaks the chain.
std::string ledgerEventHash(std::int64_t seq, std::string_view kind, std::string_view occurredAt,
                            std::string_view registerId, const std::optional<std::string>& actorUid,
                            std::string_view refId, std::string_view payload, std::string_view prevHash);

// The chain id that names a file's day sheets: the first 8 characters of its genesis hash.
// Throws FormatException unless they are lower-case hex digits.
std::string ledgerChainId(std::string_view genesisHash);

}  // namespace quorvel

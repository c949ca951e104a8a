#include "core/ledger/ledger_event_hash.h"

#include "core/errors/exceptions.h"
#include "core/ledger/ledger_ids.h"

#include <QCryptographicHash>

namespace quorvel {

std::string ledgerEventHash(std::int64_t seq, std::string_view kind, std::string_view occurredAt,
                            std::string_view registerId, const std::optional<std::string>& actorUid,
                            std::string_view refId, std::string_view payload, std::string_view prevHash) {
  // The fields joined into one text and hashed in one call: the same bytes as feeding them one
  // by one, without a call (and its buffering) per field and separator.
  const std::string seqText = std::to_string(seq);
  const std::string_view fields[] = {seqText, kind, occurredAt, registerId,
                                     actorUid ? std::string_view(*actorUid) : std::string_view(),
                                     refId, payload, prevHash};
  std::size_t length = std::size(fields) - 1;
  for (const auto field : fields) length += field.size();
  std::string joined;
  joined.reserve(length);
  for (std::size_t i = 0; i < std::size(fields); ++i) {
    if (i > 0) joined += '\0';
    joined += fields[i];
  }
  const QByteArray digest =
      QCryptographicHash::hash(QByteArrayView(joined.data(), qsizetype(joined.size())), QCryptographicHash::Sha256);
  static constexpr char kHexDigits[] = "0123456789abcdef";
  std::string hex(std::size_t(digest.size()) * 2, '0');
  for (qsizetype i = 0; i < digest.size(); ++i) {
    const auto byte = static_cast<unsigned char>(digest[i]);
    hex[std::size_t(i) * 2] = kHexDigits[byte >> 4];
    hex[std::size_t(i) * 2 + 1] = kHexDigits[byte & 0x0F];
  }
  return hex;
}

std::string ledgerChainId(std::string_view genesisHash) {
  // The chain id becomes part of file names: only 8 lower-case hex digits may pass.
  const std::string_view chainId = genesisHash.substr(0, 8);
  if (!isChainId(chainId)) throw FormatException("the genesis hash is not a lower-case hex digest");
  return std::string(chainId);
}

}  // namespace quorvel

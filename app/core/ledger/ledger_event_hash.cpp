#include "core/ledger/ledger_event_hash.h"

#include "core/errors/exceptions.h"
#include "core/ledger/ledger_ids.h"

#include <QCryptographicHash>

namespace quorvel {

std::string ledgerEventHash(std::int64_t seq, std::string_view kind, std::string_view occurredAt,
                            std::string_view registerId, const std::optional<std::string>& actorUid,
                            std::string_view refId, std::string_view payload, std::string_view prevHash) {
  QCryptographicHash hash(QCryptographicHash::Sha256);
  const auto add = [&hash](std::string_view text) { hash.addData(QByteArrayView(text.data(), qsizetype(text.size()))); };
  const char separator = '\0';
  const std::string seqText = std::to_string(seq);
  const std::string_view fields[] = {seqText, kind, occurredAt, registerId,
                                     actorUid ? std::string_view(*actorUid) : std::string_view(),
                                     refId, payload, prevHash};
  for (std::size_t i = 0; i < std::size(fields); ++i) {
    if (i > 0) hash.addData(QByteArrayView(&separator, 1));
    add(fields[i]);
  }
  return hash.result().toHex().toStdString();
}

std::string ledgerChainId(std::string_view genesisHash) {
  // The chain id becomes part of file names: only 8 lower-case hex digits may pass.
  const std::string_view chainId = genesisHash.substr(0, 8);
  if (!isChainId(chainId)) throw FormatException("the genesis hash is not a lower-case hex digest");
  return std::string(chainId);
}

}  // namespace quorvel

#pragma once

// The documents of a quorvel-cloud, reached through the device's connection. Every request
// carries the signed-in account's ID token; listeners live on the server, which pushes their
// snapshots. When the token is renewed the server's listeners are handed the new one, so they
// keep hearing changes past the first token's expiry; a listener the server ends because its
// token expired meanwhile ("unauthenticated") is started again with a renewed token.

#include "core/data/firestore/document_service.h"

#include <QCoroTask>
#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

class QTimer;

namespace quorvel::cloud {

class CloudConnection;

class RemoteDocumentService final : public DocumentService,
                                    public std::enable_shared_from_this<RemoteDocumentService> {
 public:
  // The ID token a request carries now (none: nobody is signed in); a new one when `renew`.
  using TokenSource = std::function<QCoro::Task<std::optional<std::string>>(bool renew)>;
  // How often the listeners' token is checked for renewal.
  static constexpr int kTokenCheckMs = 60'000;

  static std::shared_ptr<RemoteDocumentService> create(std::shared_ptr<CloudConnection> connection,
                                                       TokenSource tokens);
  ~RemoteDocumentService() override;

  QCoro::Task<StoredVersion> read(ResourcePath document) override;
  QCoro::Task<FoundDocuments> query(QuerySpec spec) override;
  QCoro::Task<void> commit(WriteList writes, std::map<ResourcePath, std::int64_t> expectedVersions) override;
  int listen(ResourcePath document, std::optional<QuerySpec> query, ListenCallbacks callbacks) override;
  void unlisten(int id) override;

  // Hands the server's listeners the current token when it changed since they last had one.
  QCoro::Task<void> renewListenerToken();

 private:
  RemoteDocumentService(std::shared_ptr<CloudConnection> connection, TokenSource tokens);
  struct Listener {
    ListenCallbacks callbacks;
    ResourcePath document;
    std::optional<QuerySpec> query;
  };
  // The request's answer; "unauthenticated" is asked once more with a renewed token.
  QCoro::Task<nlohmann::ordered_json> ask(std::string op, const nlohmann::ordered_json& args);
  // As ask, with the arguments already encoded (a JSON object's text).
  QCoro::Task<nlohmann::ordered_json> askEncoded(std::string op, std::string args);
  static QCoro::Task<void> startListener(std::shared_ptr<RemoteDocumentService> self, std::int64_t id, bool renew);
  void onEvent(std::int64_t id, const nlohmann::ordered_json& event);

  std::shared_ptr<CloudConnection> connection_;
  TokenSource tokens_;
  std::map<std::int64_t, Listener> listeners_;
  std::optional<std::string> listenerToken_;
  QTimer* tokenCheck_ = nullptr;
};

}  // namespace quorvel::cloud

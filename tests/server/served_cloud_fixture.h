#pragma once

// One quorvel-cloud in the test's own process, serving TLS WebSockets on 127.0.0.1 with a
// throw-away certificate the devices trust.

#include "cloud_server.h"
#include "test_certificate.h"

#include "core/data/firebase/account_store.h"
#include "core/data/firebase/cloud_backend.h"
#include "core/data/remote/messages.h"

#include <QHostAddress>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sodium.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace quorvel::cloudserver {

// Accounts with a fresh signing key and the cheapest password hashing.
inline cloud::AccountStoreOptions servedAccountOptions(std::chrono::seconds tokenLifetime = std::chrono::seconds(3600)) {
  cloud::AccountStoreOptions options;
  std::string key(32, '\0');
  randombytes_buf(key.data(), key.size());
  options.tokenSigningKey = key;
  options.tokenLifetime = tokenLifetime;
  options.hashOpsLimit = crypto_pwhash_OPSLIMIT_MIN;
  options.hashMemLimit = crypto_pwhash_MEMLIMIT_MIN;
  return options;
}

class ServedCloudTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    const auto authority = makeTestCertificate(folder_.path());
    if (!authority) GTEST_SKIP() << "openssl is missing or failed";
    authority_ = *authority;
  }
  // A server on 127.0.0.1 serving `backend` within `limits`, reading PROXY headers from
  // `proxyFrom`.
  void start(std::shared_ptr<cloud::CloudBackend> backend, ServerLimits limits = {},
             const std::vector<QHostAddress>& proxyFrom = {}) {
    backend_ = std::move(backend);
    server_ = std::make_unique<CloudServer>(backend_, kDefaultMaxMessageBytes, limits);
    if (!proxyFrom.empty()) server_->readProxyHeadersFrom(proxyFrom);
    const auto tls = CloudServer::tlsFromFiles(folder_.filePath(QStringLiteral("cert.pem")),
                                               folder_.filePath(QStringLiteral("key.pem")));
    ASSERT_TRUE(server_->listen(QHostAddress::LocalHost, 0, tls)) << server_->errorString().toStdString();
    port_ = server_->port();
  }

  QTemporaryDir folder_;
  QSslCertificate authority_;
  std::shared_ptr<cloud::CloudBackend> backend_;
  std::unique_ptr<CloudServer> server_;
  quint16 port_ = 0;
};

}  // namespace quorvel::cloudserver

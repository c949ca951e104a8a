#include "core/data/firebase/cloud_backend.h"

#include "core/data/firestore/access_rules.h"
#include "core/errors/exceptions.h"

#include <sodium.h>

namespace quorvel::cloud {
namespace {

std::string randomSigningKey() {
  if (sodium_init() < 0) throw StateError("The password hashing library could not start.");
  std::string key(32, '\0');
  randombytes_buf(key.data(), key.size());
  return key;
}

}  // namespace

struct CloudBackend::FileState {};

std::shared_ptr<CloudBackend> CloudBackend::inMemory() {
  AccountStoreOptions accounts;
  accounts.tokenSigningKey = randomSigningKey();
  accounts.hashOpsLimit = crypto_pwhash_OPSLIMIT_MIN;
  accounts.hashMemLimit = crypto_pwhash_MEMLIMIT_MIN;
  return inMemory(std::move(accounts));
}

std::shared_ptr<CloudBackend> CloudBackend::inMemory(AccountStoreOptions accounts) {
  std::shared_ptr<CloudBackend> backend(new CloudBackend());
  backend->documents_ = std::make_shared<DocumentStore>();
  backend->accounts_ = std::make_shared<AccountStore>(std::move(accounts));
  const std::weak_ptr<DocumentStore> documents = backend->documents_;
  backend->uploads_ = std::make_shared<UploadStore>([documents](const ResourcePath& path, const MaybeAuth& auth) {
    const auto store = documents.lock();
    return store && AccessRules::mayUpload(path, auth, [&](const ResourcePath& p) { return store->adminRead(p).data; });
  });
  backend->functions_ = std::make_shared<BackendFunctions>(backend->documents_, backend->accounts_);
  return backend;
}

CloudBackend::~CloudBackend() = default;

std::shared_ptr<CloudApp> CloudBackend::connectDevice(std::unique_ptr<SessionKeeper> sessionKeeper) {
  auto link = std::make_shared<NetworkLink>();
  auto auth = CloudAuth::create(accounts_, link, std::move(sessionKeeper));
  // Requests carry whoever is signed in on the device at the time they are sent.
  const std::weak_ptr<CloudAuth> weakAuth = auth;
  const auto who = [weakAuth]() -> MaybeAuth {
    const auto signedIn = weakAuth.lock();
    return signedIn ? signedIn->requestAuth() : std::nullopt;
  };
  auto firestore = CloudClient::create(documents_, link, who);
  auto storage = CloudStorage::create(uploads_, link, who);
  auto functions = std::make_shared<InProcessFunctionEndpoint>(functions_, link);
  return std::make_shared<CloudApp>(link, std::move(firestore), std::move(auth), std::move(storage),
                                    std::move(functions));
}

}  // namespace quorvel::cloud

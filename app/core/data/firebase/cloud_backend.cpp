/*
 * Builds the whole in-process cloud and hangs devices on it. Every factory ends in assemble(),
 * which makes the document store first, then the accounts and uploads, and last the functions that
 * work on all three. With a file, the persistence adapters share that one file; without it, the
 * stores get what the caller passed. connectDevice() then gives one device its clients, joined by
 * a single link and a single callback that says who is asking.
 */
#include "core/data/firebase/cloud_backend.h"

#include "core/data/firebase/backend_file.h"
#include "core/data/firebase/backend_file_stores.h"
#include "core/data/firestore/access_rules.h"
#include "core/errors/error_types.h"
#include "core/errors/exceptions.h"

#include <QDir>

#include <sodium.h>

namespace quorvel::cloud {
namespace {

std::string randomSigningKey() {
  // sodium_init() returns 1 when it has already run, so only a negative result is a failure and
  // repeated calls are fine. It has to come before randombytes_buf().
  if (sodium_init() < 0) throw StateError("The password hashing library could not start.");
  std::string key(32, '\0');
  randombytes_buf(key.data(), key.size());
  return key;
}

}  // namespace

std::shared_ptr<CloudBackend> CloudBackend::inMemory() { return onStorage(nullptr); }

std::shared_ptr<CloudBackend> CloudBackend::onStorage(std::unique_ptr<DocumentStorage> documents,
                                                     std::unique_ptr<StoragePersistence> uploads) {
  AccountStoreOptions accounts;
  // Each call draws a new key and nothing here stores it, unlike openFile(), which takes the key
  // from the file.
  accounts.tokenSigningKey = randomSigningKey();
  // The lowest cost limits keep account creation and sign-in quick. openFile() leaves both at the
  // defaults of AccountStoreOptions.
  accounts.hashOpsLimit = crypto_pwhash_OPSLIMIT_MIN;
  accounts.hashMemLimit = crypto_pwhash_MEMLIMIT_MIN;
  return assemble(std::move(accounts), nullptr, std::move(documents), nullptr, std::move(uploads));
}

std::shared_ptr<CloudBackend> CloudBackend::create(AccountStoreOptions accounts,
                                                   std::unique_ptr<DocumentStorage> documents) {
  return assemble(std::move(accounts), nullptr, std::move(documents));
}

std::shared_ptr<CloudBackend> CloudBackend::create(std::shared_ptr<AccountStore> accounts,
                                                   std::unique_ptr<DocumentStorage> documents,
                                                   std::unique_ptr<StoragePersistence> uploads) {
  // The empty options go unused because `accounts` is given. It must not be null: assemble() reads
  // null as a request to build a store from those options.
  return assemble({}, nullptr, std::move(documents), std::move(accounts), std::move(uploads));
}

std::shared_ptr<CloudBackend> CloudBackend::inMemory(AccountStoreOptions accounts) {
  return assemble(std::move(accounts), nullptr);
}

std::shared_ptr<CloudBackend> CloudBackend::openFile(const QString& sqlitePath) {
  auto file = BackendFile::open(sqlitePath);
  AccountStoreOptions accounts;
  // The key is read before the next line moves `file` away.
  accounts.tokenSigningKey = file->signingKey();
  return assemble(std::move(accounts), std::move(file));
}

std::shared_ptr<CloudBackend> CloudBackend::openDefault(const QString& applicationSupport) {
  const QString& folder = applicationSupport;
  // mkpath() creates missing parents too and also succeeds when the folder already exists, so
  // later starts pass through here unchanged.
  if (!QDir().mkpath(folder)) throw FileSystemException("Couldn't create the application support folder.");
  return openFile(QDir(folder).filePath(QString::fromUtf8(kDefaultFileName)));
}

std::shared_ptr<CloudBackend> CloudBackend::assemble(AccountStoreOptions accounts, std::shared_ptr<BackendFile> file,
                                                     std::unique_ptr<DocumentStorage> documents,
                                                     std::shared_ptr<AccountStore> givenAccounts,
                                                     std::unique_ptr<StoragePersistence> uploads) {
  // The constructor is private, which rules out std::make_shared.
  std::shared_ptr<CloudBackend> backend(new CloudBackend());
  backend->file_ = file;
  // A file takes precedence over any `documents` passed in.
  if (file) documents = std::make_unique<FileDocumentStorage>(file);
  backend->documents_ = std::make_shared<DocumentStore>(std::move(documents));
  // Given accounts win; only otherwise are the options used, with persistence in the file when
  // there is one.
  backend->accounts_ = givenAccounts ? std::move(givenAccounts)
                                     : std::make_shared<AccountStore>(std::move(accounts),
                                                                      file ? std::make_unique<FileAccountPersistence>(file)
                                                                           : nullptr);
  // The upload rule looks up documents to decide. Its weak pointer keeps the upload store from
  // prolonging the document store's life; once that store is gone, the rule answers false and the
  // upload is refused.
  const std::weak_ptr<DocumentStore> weakDocuments = backend->documents_;
  backend->uploads_ = std::make_shared<UploadStore>(
      [weakDocuments](const ResourcePath& path, const MaybeAuth& auth) {
        const auto store = weakDocuments.lock();
        return store &&
               AccessRules::mayUpload(path, auth, [&](const ResourcePath& p) { return store->adminRead(p).data; });
      },
      file ? std::make_unique<FileStoragePersistence>(file) : std::move(uploads));
  backend->functions_ = std::make_shared<BackendFunctions>(backend->documents_, backend->accounts_, backend->uploads_);
  return backend;
}

CloudBackend::~CloudBackend() = default;

std::shared_ptr<CloudApp> CloudBackend::connectDevice(std::unique_ptr<SessionKeeper> sessionKeeper) {
  // One link serves all four clients, so they go offline and online together.
  auto link = std::make_shared<NetworkLink>();
  // `accounts_` is an AccountStore, which selects the overload that checks a kept session at once;
  // no restoreKeptSession() is needed.
  auto auth = CloudAuth::create(accounts_, link, std::move(sessionKeeper));
  // Requests carry the ID token of whoever is signed in on the device when they are sent, and
  // the server believes only what the token proves: a token whose session has ended (signed
  // out, password reset elsewhere) or whose account is disabled or deleted makes a stranger.
  const std::weak_ptr<CloudAuth> weakAuth = auth;
  const std::weak_ptr<AccountStore> weakAccounts = accounts_;
  const auto who = [weakAuth, weakAccounts]() -> MaybeAuth {
    const auto signedIn = weakAuth.lock();
    const auto accounts = weakAccounts.lock();
    if (!signedIn || !accounts) return std::nullopt;
    const auto token = signedIn->requestToken();
    if (!token) return std::nullopt;
    // Only an AuthException turns the request into a stranger's; any other exception passes on to
    // the client that asked.
    try {
      return accounts->verifyIdToken(*token);
    } catch (const AuthException&) {
      return std::nullopt;
    }
  };
  auto firestore = CloudClient::create(documents_, link, who);
  auto storage = CloudStorage::create(uploads_, link, who);
  auto functions = std::make_shared<InProcessFunctionEndpoint>(functions_, link);
  return std::make_shared<CloudApp>(link, std::move(firestore), std::move(auth), std::move(storage),
                                    std::move(functions));
}

std::shared_ptr<CloudApp> CloudBackend::connectThisDevice() {
  return connectDevice(file_ ? std::make_unique<FileSessionKeeper>(file_) : nullptr);
}

}  // namespace quorvel::cloud

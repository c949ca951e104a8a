/*
 * Fills the database through the account and document stores, then returns the identities the load
 * devices use. Each pass of the loop creates an owner and a staff account, commits that
 * restaurant's documents and issues one token per account. Accounts come first because the
 * document paths are built from their new uids.
 */
#include "load_restaurants.h"

#include "server_config.h"

#include "core/data/firebase/account_store.h"
#include "core/data/firestore/document_store.h"
#include "core/data/postgres/postgres_account_records.h"
#include "core/data/postgres/postgres_document_storage.h"

#include <sodium.h>

namespace quorvel::load {

std::vector<DeviceIdentity> makeRestaurants(const std::string& database, const QString& signingKeyFile,
                                            int restaurants, int devicesPerRestaurant) {
  using namespace quorvel::cloud;
  AccountStoreOptions options;
  options.tokenSigningKey = cloudserver::readSigningKey(signingKeyFile);
  options.hashOpsLimit = crypto_pwhash_OPSLIMIT_MIN;
  options.hashMemLimit = crypto_pwhash_MEMLIMIT_MIN;
  const auto accounts = AccountStore::onRecords(std::move(options), std::make_unique<PostgresAccountRecords>(database));
  DocumentStore documents(std::make_unique<PostgresDocumentStorage>(database));
  std::vector<DeviceIdentity> devices;
  for (int r = 0; r < restaurants; ++r) {
    const std::string tag = std::to_string(r);
    const auto owner = accounts->createAccount("owner" + tag + "@load.example", "load-password");
    const auto member = accounts->createAccount("staff" + tag + "@load.example", "load-password");
    const std::string business = "businesses/" + owner.account.uid;
    WriteList writes{
        {WriteOperation::Kind::set, ResourcePath::parse(business), ValueMap{{"name", "Restaurant " + tag}}},
        {WriteOperation::Kind::set, ResourcePath::parse(business + "/members/" + member.account.uid),
         ValueMap{{"status", "active"},
                  {"email", member.account.email},
                  {"role", "Staff"},
                  {"permissions", Value(ValueMap{{"tablesWrite", true}})}}}};
    // No write has landed yet: "n" is -1, which WriteLedger::landed ignores as below zero, while
    // write 0 is a real write. "writes" starts at 0, so a table's first write raises it to 1, the
    // place of its first commit.
    for (int j = 0; j < kTables; ++j)
      writes.push_back({WriteOperation::Kind::set, ResourcePath::parse(business + "/tables/t" + std::to_string(j)),
                        ValueMap{{"name", "Table " + std::to_string(j + 1)}, {"n", std::int64_t(-1)},
                                 {"writes", std::int64_t(0)}}});
    documents.adminCommit(writes);
    const std::string ownerToken = accounts->issueIdToken(owner.refreshToken);
    const std::string memberToken = accounts->issueIdToken(member.refreshToken);
    // Devices share tokens: with 3 per restaurant, restaurant 2 fills indexes 6 to 8, the first
    // with the owner's token and the others with the member's. All carry the owner's uid, which
    // names the business.
    for (int d = 0; d < devicesPerRestaurant; ++d)
      devices.push_back(DeviceIdentity{r, owner.account.uid, d == 0 ? ownerToken : memberToken});
  }
  return devices;
}

}  // namespace quorvel::load

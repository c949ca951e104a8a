/*
 * Chooses memory or PostgreSQL each time a test asks for storage, by reading the environment
 * variable at the call. On PostgreSQL each request gets a schema of its own, prepared for both
 * documents and uploads, so cases share the server but not their data. The test program's main
 * calls requireTestStorage before the run, which turns an unavailable server into skips instead of
 * throws from freshPostgresSchema.
 */
#include "support/test_storage.h"

#include "core/data/firebase/cloud_backend.h"
#include "core/data/firestore/document_store.h"
#include "core/data/firestore/memory_document_storage.h"
#include "core/data/postgres/postgres_document_storage.h"
#include "core/data/postgres/postgres_upload_storage.h"
#include "support/private_postgres.h"

#include <QtGlobal>

#include <gtest/gtest.h>

namespace quorvel::testing {
namespace {

class PostgresMissing final : public ::testing::Environment {
 public:
  void SetUp() override { GTEST_SKIP() << "No PostgreSQL for the storage tests: " << PrivatePostgres::why(); }
};

}  // namespace

bool testsOnPostgres() { return qgetenv("QUORVEL_TEST_STORAGE") == "postgres"; }

namespace {

std::string freshPostgresSchema() {
  PrivatePostgres* server = PrivatePostgres::shared();
  if (!server) throw std::runtime_error("No PostgreSQL: " + PrivatePostgres::why());
  const std::string connection = server->freshSchema();
  cloud::PostgresDocumentStorage::createSchema(connection);
  cloud::PostgresUploadStorage::createSchema(connection);
  return connection;
}

}  // namespace

std::unique_ptr<cloud::DocumentStorage> testDocumentStorage() {
  if (!testsOnPostgres()) return std::make_unique<cloud::MemoryDocumentStorage>();
  return std::make_unique<cloud::PostgresDocumentStorage>(freshPostgresSchema());
}

std::shared_ptr<cloud::DocumentStore> testDocumentStore() {
  return std::make_shared<cloud::DocumentStore>(testDocumentStorage());
}

std::shared_ptr<cloud::CloudBackend> testBackend() {
  if (!testsOnPostgres()) return cloud::CloudBackend::onStorage(testDocumentStorage());
  // One connection string feeds both storages, so documents and uploads share a schema; going
  // through testDocumentStorage here would put the documents in a different one.
  const std::string connection = freshPostgresSchema();
  return cloud::CloudBackend::onStorage(std::make_unique<cloud::PostgresDocumentStorage>(connection),
                                        std::make_unique<cloud::PostgresUploadStorage>(connection));
}

void requireTestStorage() {
  // Google Test takes ownership of the registered environment, so it must not be deleted here.
  if (testsOnPostgres() && !PrivatePostgres::shared()) ::testing::AddGlobalTestEnvironment(new PostgresMissing());
}

}  // namespace quorvel::testing

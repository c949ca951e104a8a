#pragma once

// The storage the cloud engine's tests run on. The same cases run twice: on memory, and with
// QUORVEL_TEST_STORAGE=postgres on a fresh schema of the program's private PostgreSQL.

#include <memory>

namespace quorvel::cloud {
class CloudBackend;
class DocumentStorage;
class DocumentStore;
}  // namespace quorvel::cloud

namespace quorvel::testing {

bool testsOnPostgres();
std::unique_ptr<cloud::DocumentStorage> testDocumentStorage();
std::shared_ptr<cloud::DocumentStore> testDocumentStore();
// CloudBackend::inMemory(), its documents and uploaded files on the tests' storage.
std::shared_ptr<cloud::CloudBackend> testBackend();
// Registers the skip of every case when the tests ask for PostgreSQL and it cannot run here.
void requireTestStorage();

}  // namespace quorvel::testing

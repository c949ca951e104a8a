/*
 * Adapts the document client to the function types the online writer takes. A write body is
 * wrapped so that each attempt of the client's transaction gets its own TransactionWrite, and an
 * existence check becomes a server read.
 */
#include "core/data/firestore/cloud_client.h"
#include "core/data/firestore/online_writer.h"
#include "core/data/firestore/transaction_write.h"

// The online writer's transaction runner and server check over a device's document client.

namespace quorvel {

namespace {
// The TransactionWrite lives in this coroutine's frame, so the reference given to the body holds
// until the body has finished.
QCoro::Task<void> runAttempt(OnlineWriter::Body body, cloud::Transaction* transaction) {
  TransactionWrite write(*transaction);
  auto run = body(write);
  co_await run;
}

QCoro::Task<void> clientTransaction(std::shared_ptr<cloud::CloudClient> client, OnlineWriter::Body body) {
  // The body is copied into each attempt, because a contended transaction runs it again.
  auto attempt = [body](cloud::Transaction& transaction) { return runAttempt(body, &transaction); };
  auto transaction = client->runTransaction(std::move(attempt));
  co_await transaction;
}

QCoro::Task<bool> serverHas(cloud::DocumentReference document) {
  // Source::server keeps the cache from answering; offline this throws "unavailable" instead of
  // giving false.
  auto read = document.get(cloud::Source::server);
  const cloud::DocumentSnapshot snapshot = co_await read;
  co_return snapshot.exists();
}
}  // namespace

OnlineWriter::TransactionRunner OnlineWriter::transactionsOf(std::shared_ptr<cloud::CloudClient> client) {
  return [client](Body body) { return clientTransaction(client, std::move(body)); };
}

OnlineWriter::ServerCheck OnlineWriter::serverChecksOf() {
  return [](cloud::DocumentReference document) { return serverHas(std::move(document)); };
}

}  // namespace quorvel

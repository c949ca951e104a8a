#pragma once

// Every feature's cloud write: starts only when the connection status says online, runs in one
// cloud transaction, and ends saved (returns), refused (the body's or the server's error,
// unchanged) or unconfirmed (SaveUnconfirmedException). Offline writes are refused at once, so
// nothing waits in the client's offline cache.

#include "core/data/firestore/cloud_client.h"
#include "core/data/firestore/connection_status.h"
#include "core/data/firestore/offline_submit_exception.h"
#include "core/data/firestore/save_unconfirmed_exception.h"
#include "core/data/firestore/set_up_write.h"

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

namespace quorvel {

class OnlineWriter : public std::enable_shared_from_this<OnlineWriter> {
 public:
  using Body = std::function<QCoro::Task<void>(SetUpWrite&)>;
  // A fresh stream of connection changes for each save.
  using ConnectionFn = std::function<Stream<ConnectionStatus>()>;
  // Runs the body in a cloud transaction (re-running it on contention).
  using TransactionRunner = std::function<QCoro::Task<void>(Body)>;
  // Whether the document exists, asked of the server only.
  using ServerCheck = std::function<QCoro::Task<bool>(cloud::DocumentReference)>;

  static std::shared_ptr<OnlineWriter> create(ConnectionFn connection, TransactionRunner transaction,
                                              ServerCheck serverHas);
  // The runner and the server check of a device's client (at most 5 attempts, 30 seconds).
  static TransactionRunner transactionsOf(std::shared_ptr<cloud::CloudClient> client);
  static ServerCheck serverChecksOf();

  // The body's result when saved. See the class comment for the outcomes.
  template <class F>
  auto save(F body) -> QCoro::Task<typename cloud::TaskValue<std::invoke_result_t<F&, SetUpWrite&>>::type>;

  QCoro::Task<void> saveVoid(Body body);
  // save; when unconfirmed, waits for the abandoned transaction, then asks the server whether
  // `document` exists: yes is saved, no is SaveDidNotLandException, a failed question is
  // SaveUnconfirmedException(couldNotAsk).
  QCoro::Task<void> saveAndConfirm(Body body, cloud::DocumentReference document);
  // save; when a retried save carries the body's refusal, waits for it to settle and asks
  // `settleCheck` whether the change is in place after all: yes is saved, no throws the refusal.
  QCoro::Task<void> saveSettling(Body body, std::function<QCoro::Task<bool>()> settleCheck);
  // Waits for the first connection answer; OfflineSubmitException when offline.
  QCoro::Task<void> ensureOnline();

 private:
  OnlineWriter(ConnectionFn connection, TransactionRunner transaction, ServerCheck serverHas)
      : connection_(std::move(connection)), transaction_(std::move(transaction)), serverHas_(std::move(serverHas)) {}

  static QCoro::Task<void> run(std::shared_ptr<OnlineWriter> self, Body body);
  static QCoro::Task<void> confirm(std::shared_ptr<OnlineWriter> self, Body body, cloud::DocumentReference document);
  static QCoro::Task<void> settle(std::shared_ptr<OnlineWriter> self, Body body,
                                  std::function<QCoro::Task<bool>()> settleCheck);
  static QCoro::Task<void> online(std::shared_ptr<OnlineWriter> self);

  ConnectionFn connection_;
  TransactionRunner transaction_;
  ServerCheck serverHas_;
};

namespace online_writer_detail {
template <class T, class F>
QCoro::Task<void> keepResult(F body, SetUpWrite& write, std::shared_ptr<std::optional<T>> result) {
  auto run = body(write);
  result->emplace(co_await run);
}
template <class T>
QCoro::Task<T> saveKeepingResult(std::shared_ptr<OnlineWriter> writer, OnlineWriter::Body body,
                                 std::shared_ptr<std::optional<T>> result) {
  auto save = writer->saveVoid(std::move(body));
  co_await save;
  co_return std::move(**result);
}
}  // namespace online_writer_detail

template <class F>
auto OnlineWriter::save(F body) -> QCoro::Task<typename cloud::TaskValue<std::invoke_result_t<F&, SetUpWrite&>>::type> {
  using T = typename cloud::TaskValue<std::invoke_result_t<F&, SetUpWrite&>>::type;
  if constexpr (std::is_void_v<T>) {
    return saveVoid(Body(std::move(body)));
  } else {
    // Each attempt replaces the result; the one kept is the committed attempt's.
    auto result = std::make_shared<std::optional<T>>();
    Body wrapped = [body = std::move(body), result](SetUpWrite& write) {
      return online_writer_detail::keepResult<T>(body, write, result);
    };
    return online_writer_detail::saveKeepingResult<T>(shared_from_this(), std::move(wrapped), result);
  }
}

}  // namespace quorvel

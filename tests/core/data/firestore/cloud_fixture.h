#pragma once

#include "core/data/firestore/cloud_client.h"
#include "core/data/firestore/document_store.h"
#include "core/errors/error_types.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QCoroTask>

#include <gtest/gtest.h>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <string>

namespace quorvel::cloud::testing {

// Lets every message in flight arrive (each request and answer crosses the event loop).
inline void settle() {
  for (int i = 0; i < 50; ++i) QCoreApplication::processEvents();
}

// One device on the shared server: its client, its link and who is signed in on it.
struct Device {
  std::shared_ptr<NetworkLink> link = std::make_shared<NetworkLink>();
  std::shared_ptr<MaybeAuth> signedIn = std::make_shared<MaybeAuth>();
  std::shared_ptr<CloudClient> client;

  explicit Device(const std::shared_ptr<DocumentStore>& server, MaybeAuth who = std::nullopt) {
    *signedIn = std::move(who);
    client = CloudClient::create(server, link, [state = signedIn] { return *state; });
  }
};

inline RequestAuth user(std::string uid, std::string email = {}) {
  return RequestAuth{uid, email.empty() ? uid + "@example.com" : email, true};
}

// Runs a task to its end in a nested event loop and gives its result or throws its error.
// (QCoro::waitFor of QCoro 0.8 never returns when the task throws.)
template <class T>
QCoro::Task<void> runToEnd(QCoro::Task<T> task, std::optional<T>* result, std::exception_ptr* error, bool* done,
                           QEventLoop* loop) {
  try {
    result->emplace(co_await std::move(task));
  } catch (...) {
    *error = std::current_exception();
  }
  *done = true;
  loop->quit();
}

inline QCoro::Task<void> runToEnd(QCoro::Task<void> task, std::optional<bool>* result, std::exception_ptr* error,
                                  bool* done, QEventLoop* loop) {
  try {
    co_await std::move(task);
    result->emplace(true);
  } catch (...) {
    *error = std::current_exception();
  }
  *done = true;
  loop->quit();
}

template <class T>
T finish(QCoro::Task<T> task) {
  QEventLoop loop;
  using Slot = std::conditional_t<std::is_void_v<T>, bool, T>;
  std::optional<Slot> result;
  std::exception_ptr error;
  bool done = false;
  runToEnd(std::move(task), &result, &error, &done, &loop);
  if (!done) loop.exec();
  if (error) std::rethrow_exception(error);
  if constexpr (!std::is_void_v<T>) return std::move(*result);
}

// The cloud error code a task fails with, or "" when it succeeds.
template <class T>
std::string failureCode(QCoro::Task<T> task) {
  try {
    finish(std::move(task));
    return "";
  } catch (const CloudException& error) {
    return error.code();
  }
}

}  // namespace quorvel::cloud::testing

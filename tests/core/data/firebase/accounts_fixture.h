#pragma once

#include "core/data/firebase/account_store.h"
#include "core/errors/error_types.h"

#include <sodium.h>

#include <memory>
#include <string>

namespace quorvel::cloud::testing {

// The cheapest password hashing and a key made for the test run, never a built-in one.
inline AccountStoreOptions cheapAccounts(std::chrono::seconds tokenLifetime = std::chrono::seconds(3600)) {
  AccountStoreOptions options;
  std::string key(32, '\0');
  randombytes_buf(key.data(), key.size());
  options.tokenSigningKey = key;
  options.tokenLifetime = tokenLifetime;
  options.hashOpsLimit = crypto_pwhash_OPSLIMIT_MIN;
  options.hashMemLimit = crypto_pwhash_MEMLIMIT_MIN;
  return options;
}

// The code an account call fails with, or "" when it succeeds.
template <class F>
std::string authFailure(F call) {
  try {
    call();
    return "";
  } catch (const AuthException& error) {
    return error.code();
  }
}

}  // namespace quorvel::cloud::testing

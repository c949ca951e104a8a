#include "core/data/firebase/cloud_auth.h"
#include "core/data/firebase/cloud_functions.h"

// ID tokens for the function caller from the device's authentication client.

namespace quorvel {

namespace {

QCoro::Task<std::optional<std::string>> tokenOf(std::shared_ptr<cloud::CloudAuth> auth, bool forceRefresh) {
  if (!auth->currentUser()) co_return std::nullopt;
  auto token = auth->idToken(forceRefresh);
  co_return co_await token;
}

}  // namespace

CloudFunctions::TokenSource CloudFunctions::tokensOf(std::shared_ptr<cloud::CloudAuth> auth) {
  return [auth](bool forceRefresh) { return tokenOf(auth, forceRefresh); };
}

}  // namespace quorvel

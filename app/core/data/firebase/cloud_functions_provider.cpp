/*
 * Builds the function caller from a router over the app's own endpoint and the possibly null
 * outside one, with tokens from the app's authentication client.
 */
#include "core/data/firebase/cloud_functions_provider.h"

#include "core/data/firebase/https_function_endpoint.h"

namespace quorvel {

std::shared_ptr<CloudFunctions> buildCloudFunctions(Ref& ref) {
  const auto app = ref.watch(cloudAppProvider);
  auto endpoint = std::make_shared<cloud::FunctionRouter>(app->functions(), ref.watch(outsideFunctionsEndpointProvider));
  return CloudFunctions::create(std::move(endpoint), CloudFunctions::tokensOf(app->auth()));
}

}  // namespace quorvel

#pragma once

// The container's caller of the cloud functions: the functions the backend serves itself go to
// it over this device's link; the ones that need an outside service go to the HTTPS endpoint
// when one is set up, and otherwise fail with the caller's fallback text.

#include "core/data/firebase/cloud_app_provider.h"
#include "core/data/firebase/cloud_functions.h"
#include "core/data/firebase/function_endpoint.h"
#include "core/providers/providers.h"

#include <memory>

namespace quorvel {

// The HTTPS endpoint of the outside functions; none on a till without one.
inline const Provider<std::shared_ptr<cloud::FunctionEndpoint>> outsideFunctionsEndpointProvider{
    "outsideFunctionsEndpointProvider", [](Ref&) { return std::shared_ptr<cloud::FunctionEndpoint>(); }};

std::shared_ptr<CloudFunctions> buildCloudFunctions(Ref& ref);
inline const Provider<std::shared_ptr<CloudFunctions>> cloudFunctionsProvider{"cloudFunctionsProvider",
                                                                              &buildCloudFunctions};

}  // namespace quorvel

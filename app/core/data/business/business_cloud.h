#pragma once

#include "core/data/firebase/cloud_app.h"
#include "core/errors/exceptions.h"
#include "core/providers/provider.h"

#include <memory>

namespace quorvel {

// This device's cloud connection as the restaurant's providers read it. The app's scope
// overrides it with the connection start-up made; a container without one fails its readers.
inline const Provider<std::shared_ptr<cloud::CloudApp>> businessCloudProvider{
    "businessCloudProvider", [](Ref&) -> std::shared_ptr<cloud::CloudApp> {
      throw StateError("No cloud connection was set up for this provider container.");
    }};

}  // namespace quorvel

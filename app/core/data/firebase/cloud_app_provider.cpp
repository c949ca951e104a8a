/*
 * Fetches the process's default cloud app and throws when none is set, so callers needn't test for
 * null.
 */
#include "core/data/firebase/cloud_app_provider.h"

#include "core/errors/exceptions.h"

namespace quorvel {

std::shared_ptr<cloud::CloudApp> requireDefaultCloudApp(ProcessState& process) {
  auto app = process.part<DefaultCloudApp>().current();
  if (!app) throw StateError("The cloud app is used before start-up initialised it.");
  return app;
}

}  // namespace quorvel

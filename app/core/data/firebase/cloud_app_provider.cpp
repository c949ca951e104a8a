#include "core/data/firebase/cloud_app_provider.h"

#include "core/data/firebase/cloud_backend.h"
#include "core/errors/exceptions.h"

namespace quorvel {
namespace {

std::shared_ptr<cloud::CloudApp>& defaultApp() {
  static std::shared_ptr<cloud::CloudApp> app;
  return app;
}

}  // namespace

std::shared_ptr<cloud::CloudApp> DefaultCloudApp::initialize() {
  if (!defaultApp()) defaultApp() = cloud::CloudBackend::openDefault()->connectThisDevice();
  return defaultApp();
}

std::shared_ptr<cloud::CloudApp> DefaultCloudApp::current() { return defaultApp(); }

void DefaultCloudApp::set(std::shared_ptr<cloud::CloudApp> app) { defaultApp() = std::move(app); }

std::shared_ptr<cloud::CloudApp> requireDefaultCloudApp() {
  auto app = DefaultCloudApp::current();
  if (!app) throw StateError("The cloud app is used before start-up initialised it.");
  return app;
}

}  // namespace quorvel

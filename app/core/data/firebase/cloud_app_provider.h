#pragma once

// This device's one cloud app, shared by start-up, the crash sink and every provider. It is a
// part of the ProcessState, so it outlives every container: start-up initialises it once (the
// embedded backend in the application support folder), and the providers below hand out its
// document client and authentication client. Tests set an in-memory device in a fresh process
// state, or override the providers.

#include "core/data/firebase/cloud_app.h"
#include "core/providers/process_state.h"
#include "core/providers/providers.h"

#include <memory>

namespace quorvel {

class DefaultCloudApp {
 public:
  // None before initialisation.
  std::shared_ptr<cloud::CloudApp> current() const { return app_; }
  // Makes `app` the default (none clears it): for a host that connects elsewhere.
  void set(std::shared_ptr<cloud::CloudApp> app) { app_ = std::move(app); }

 private:
  std::shared_ptr<cloud::CloudApp> app_;
};

// The default cloud app of `process`; fails with a state error before start-up has initialised it.
std::shared_ptr<cloud::CloudApp> requireDefaultCloudApp(ProcessState& process);

inline const Provider<std::shared_ptr<cloud::CloudApp>> cloudAppProvider{
    "cloudAppProvider", [](Ref& ref) { return requireDefaultCloudApp(*ref.watch(processStateProvider)); }};
inline const Provider<std::shared_ptr<cloud::CloudClient>> cloudClientProvider{
    "cloudClientProvider", [](Ref& ref) { return ref.watch(cloudAppProvider)->firestore(); }};
inline const Provider<std::shared_ptr<cloud::CloudAuth>> cloudAuthProvider{
    "cloudAuthProvider", [](Ref& ref) { return ref.watch(cloudAppProvider)->auth(); }};

}  // namespace quorvel

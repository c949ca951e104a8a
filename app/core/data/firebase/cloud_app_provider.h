#pragma once

// This device's one cloud app, shared by start-up, the crash sink and every provider: start-up
// initialises it once (the embedded backend in the application support folder), and the
// providers below hand out its document client and authentication client. Tests set an
// in-memory device, or override the providers.

#include "core/data/firebase/cloud_app.h"
#include "core/providers/providers.h"

#include <memory>

namespace quorvel {

class DefaultCloudApp {
 public:
  // Opens the embedded backend and connects this device the first time; later calls give the
  // same app. Throws what opening the backend throws, and then holds nothing.
  static std::shared_ptr<cloud::CloudApp> initialize();
  // None before initialisation.
  static std::shared_ptr<cloud::CloudApp> current();
  // Makes `app` the default (none clears it): for tests and for a host that connects elsewhere.
  static void set(std::shared_ptr<cloud::CloudApp> app);
};

// The default cloud app; fails with a state error before start-up has initialised it.
std::shared_ptr<cloud::CloudApp> requireDefaultCloudApp();

inline const Provider<std::shared_ptr<cloud::CloudApp>> cloudAppProvider{
    "cloudAppProvider", [](Ref&) { return requireDefaultCloudApp(); }};
inline const Provider<std::shared_ptr<cloud::CloudClient>> cloudClientProvider{
    "cloudClientProvider", [](Ref& ref) { return ref.watch(cloudAppProvider)->firestore(); }};
inline const Provider<std::shared_ptr<cloud::CloudAuth>> cloudAuthProvider{
    "cloudAuthProvider", [](Ref& ref) { return ref.watch(cloudAppProvider)->auth(); }};

}  // namespace quorvel

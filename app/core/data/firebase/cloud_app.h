/*
 * Holds the parts of one device's cloud connection and hands them out, doing no cloud work itself.
 * Going online or offline acts on the link alone, so it reaches the other parts only if they were
 * built on that same link, which is up to whoever constructs the app.
 */
#pragma once

// One device's connection to the cloud: its document client, authentication client, file
// storage and function endpoint, sharing one connectivity switch.

#include "core/data/firebase/cloud_auth.h"
#include "core/data/firebase/file_storage.h"
#include "core/data/firebase/function_endpoint.h"
#include "core/data/firestore/cloud_client.h"

#include <memory>

namespace quorvel::cloud {

class CloudApp {
 public:
  // Nothing is checked for null here, and online() and setOnline() use the link directly, so a
  // link must be given.
  CloudApp(std::shared_ptr<NetworkLink> link, std::shared_ptr<CloudClient> firestore, std::shared_ptr<CloudAuth> auth,
           std::shared_ptr<CloudStorage> storage, std::shared_ptr<FunctionEndpoint> functions)
      : link_(std::move(link)),
        firestore_(std::move(firestore)),
        auth_(std::move(auth)),
        storage_(std::move(storage)),
        functions_(std::move(functions)) {}

  // The accessors return references to the members; copy the pointer to keep a part beyond the
  // app's lifetime.
  const std::shared_ptr<NetworkLink>& link() const { return link_; }
  const std::shared_ptr<CloudClient>& firestore() const { return firestore_; }
  const std::shared_ptr<CloudAuth>& auth() const { return auth_; }
  const std::shared_ptr<CloudStorage>& storage() const { return storage_; }
  const std::shared_ptr<FunctionEndpoint>& functions() const { return functions_; }

  bool online() const { return link_->online(); }
  void setOnline(bool online) { link_->setOnline(online); }

 private:
  std::shared_ptr<NetworkLink> link_;
  std::shared_ptr<CloudClient> firestore_;
  std::shared_ptr<CloudAuth> auth_;
  std::shared_ptr<CloudStorage> storage_;
  std::shared_ptr<FunctionEndpoint> functions_;
};

}  // namespace quorvel::cloud

#pragma once

#include "core/providers/notifier_provider.h"

namespace quorvel {

// Whether sign-out has begun to finish sales work: false in a new container, true for good once
// begun, so no print station starts again while the container winds down.
class SalesClosing : public Notifier<bool> {
 public:
  bool build(Ref&) override { return false; }
  bool begin() {
    setState(true);
    return true;
  }
};

}  // namespace quorvel

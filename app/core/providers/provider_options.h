#pragma once

namespace quorvel {

struct ProviderOptions {
  // Disposed soon after nothing listens to or watches it any more (unless a keep-alive link is
  // open). Otherwise it lives as long as the container.
  bool autoDispose = false;
};

}  // namespace quorvel

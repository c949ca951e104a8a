/*
 * Counts account set-ups in flight and announces each change; overlapping ones keep both paths
 * held until the last ends.
 */
#include "features/auth/services/account_setup_gate.h"

namespace quorvel {
void AccountSetupGate::raise() {
  ++count_;
  Q_EMIT changed();
}

void AccountSetupGate::lower() {
  --count_;
  Q_EMIT changed();
}

bool AccountSetupGate::holds(const QString& path) const {
  return count_ >= 1 && (path == QStringLiteral("/register") || path == QStringLiteral("/join"));
}

}  // namespace quorvel

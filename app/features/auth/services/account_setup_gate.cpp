#include "features/auth/services/account_setup_gate.h"

namespace quorvel {
namespace {

bool& promptFlag() {
  static bool flag = false;
  return flag;
}

}  // namespace

AccountSetupGate& AccountSetupGate::instance() {
  // Never destroyed: it outlives every container and screen that listens to it.
  static AccountSetupGate* gate = new AccountSetupGate();
  return *gate;
}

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

bool PostRegistrationMenuPrompt::isSet() { return promptFlag(); }
void PostRegistrationMenuPrompt::set() { promptFlag() = true; }
void PostRegistrationMenuPrompt::clear() { promptFlag() = false; }

}  // namespace quorvel

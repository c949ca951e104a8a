#pragma once

// A throw-away TLS certificate for 127.0.0.1 ("cert.pem", with its key "key.pem"), made with
// openssl in a folder of the caller's: the one authority the test's devices trust.

#include <QString>

namespace quorvel::testing {

// Empty when made; otherwise what went wrong.
QString makeLoopbackCertificate(const QString& folder);

}  // namespace quorvel::testing

#pragma once

#include <QString>

namespace quorvel {

// The operator's trading details (one line: trading name, name and postal address, contact
// e-mail, legal form, tax registration) and legal notice (year and name): settings of the build.
QString operatorTradingDetails();
QString operatorLegalNotice();

}  // namespace quorvel

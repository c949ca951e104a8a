#pragma once

// Join codes: how staff find their restaurant. A code reads "QRV-", up to four capitals taken
// from the restaurant's name (or "BIZ"), "-", and four digits, e.g. "QRV-GD-4821".

#include <string>
#include <string_view>

namespace quorvel {

// The capitals of a join code: the first letter A-Z of each word of the name, leaving out small
// words ("the", "a", "an", "and", "of") unless nothing else is left, at most four; "BIZ" when
// the name gives none.
std::string joinCodeLetters(std::string_view businessName);

// "QRV-" + joinCodeLetters(name) + "-" + the four digits.
std::string joinCodeFor(std::string_view businessName, int digits);

// Four digits, 1000 to 9999, uniformly from the system's secure random source.
int drawJoinCodeDigits();

}  // namespace quorvel

#pragma once

#include <string>

namespace quorvel::cloud {

// A new automatic document id: 20 letters and digits from the system's secure random source.
// New documents and save tokens take their ids from here.
std::string newAutoId();

}  // namespace quorvel::cloud

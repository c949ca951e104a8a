#pragma once

#include <string>

namespace quorvel {

// The project's static hosting endpoint, ending in "/": the server clock check and the update
// manifest are asked there.
std::string hostingUrlFor(const std::string& projectId);

// The project's cloud functions endpoint in region us-central1, ending in "/".
std::string functionsBaseUrlFor(const std::string& projectId);

}  // namespace quorvel

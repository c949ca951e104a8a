#include "core/config/firebase_project.h"

namespace quorvel {
namespace {

// The domains the project's id is put under; the embedded engine serves neither, so a till
// without a configured cloud simply measures no server clock.
constexpr const char* hostingDomain = "hosting.quorvel.app";
constexpr const char* functionsDomain = "functions.quorvel.app";

}  // namespace

std::string hostingUrlFor(const std::string& projectId) {
  return "https://" + projectId + "." + hostingDomain + "/";
}

std::string functionsBaseUrlFor(const std::string& projectId) {
  return "https://us-central1-" + projectId + "." + functionsDomain + "/";
}

}  // namespace quorvel

/*
 * Loads and saves the device's refresh token under one settings key, which both methods must share
 * for a token to be found again.
 */
#include "core/data/firebase/backend_file_stores.h"

namespace quorvel::cloud {
namespace {
constexpr std::string_view kSessionSetting = "this_device_session";
}

std::optional<std::string> FileSessionKeeper::loadRefreshToken() { return file_->setting(kSessionSetting); }

void FileSessionKeeper::saveRefreshToken(const std::optional<std::string>& token) {
  file_->setSetting(kSessionSetting, token);
}

}  // namespace quorvel::cloud

#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

// A restaurant's id is its owner's uid: true only when both are non-empty and equal.
bool isOwnerUid(const std::optional<std::string>& uid, std::string_view businessId);

}  // namespace quorvel

#pragma once

namespace quorvel {

// The address staff are told to write to when something needs the support team.
inline constexpr char kSupportEmail[] = "support@quorvel.app";

}  // namespace quorvel

#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quorvel {

// A printed price as one token: an optional "+", an optional "£", "$" or "€", up to five digits,
// then nothing, or "." or "," and exactly two digits ("12", "£12.50", "12,50", "+1.00").
// Gives pence, or none when the token is no price.
std::optional<std::int64_t> menuPricePence(std::string_view token);

}  // namespace quorvel

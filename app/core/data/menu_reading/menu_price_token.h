#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace quorvel {

// A printed price as one token: an optional "+", an optional "£", "$" or "€" before or after
// the number, up to five digits, then nothing, or "." or "," and exactly two digits ("12",
// "£12.50", "12,50", "+1.00", "9.25€"). Gives pence, or none when the token is no price.
std::optional<std::int64_t> menuPricePence(std::string_view token);

// Two sizes' prices as one token: "12/18", "3.20/3.90". Gives both in pence, or none.
std::optional<std::pair<std::int64_t, std::int64_t>> menuPricePair(std::string_view token);

// "£", "$" or "€" alone.
bool isMenuCurrencySign(std::string_view token);

// A token that prints a price in either form, commas and semicolons after it aside.
bool looksLikeMenuPrice(std::string_view token);

}  // namespace quorvel

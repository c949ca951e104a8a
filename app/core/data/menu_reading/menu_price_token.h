#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace quorvel {

// A printed price as one token, in hundredths of the amount: an optional "+", a currency sign
// or code before or after the number ("£12.50", "9.25€", "1.250Ft", "CHF12"), then the amount:
// up to five digits ("12"), or thousands grouped by ".", ",", "'" or a (narrow) no-break space
// ("1.250", "1,200", "1'250"), then nothing, "." or "," and exactly two digits ("12,50",
// "1,250.00"), or ".-" for a round amount ("9.-"). Gives none when the token is no price.
std::optional<std::int64_t> menuPricePence(std::string_view token);

// Two sizes' prices as one token: "12/18", "3.20/3.90". Gives both in pence, or none.
std::optional<std::pair<std::int64_t, std::int64_t>> menuPricePair(std::string_view token);

// A currency sign or code alone: "£", "$", "€", "¥", "Ft", "kr", "zł", "Kč", "CHF", "EUR", ...
bool isMenuCurrencySign(std::string_view token);

// A token that prints a price in either form, commas and semicolons after it aside.
bool looksLikeMenuPrice(std::string_view token);

// A unit of volume, weight or strength printed after a figure: "l", "cl", "ml", "pint", "oz",
// "g", "%". The figure before it is part of a drink's or dish's name, not a price.
bool isMenuMeasureUnit(std::string_view token);

// A figure with its unit as one token: "0.5l", "175ml", "50cl", "12oz", "250g", "4.5%".
bool isMenuMeasure(std::string_view token);

}  // namespace quorvel

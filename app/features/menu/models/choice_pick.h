#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

// How many answers of a choice may be picked: just one, any number, or up to a limit.
enum class ChoicePick { one, any, upTo };

// The stored name: "one", "any", "upTo".
std::string_view choicePickName(ChoicePick pick);
// "ChoicePick." + the name.
std::string choicePickText(ChoicePick pick);
// The pick whose stored name is exactly `name` (case matters), or none.
std::optional<ChoicePick> choicePickNamed(std::string_view name);

}  // namespace quorvel

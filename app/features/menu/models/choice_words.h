#pragma once

// The words shown about choices in the editors and the ordering screens.

#include "features/menu/models/menu_choice.h"

#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

// "Just one", "Any number", or "Up to <n>".
std::string choicePickWords(const MenuChoice& choice);
// The pick words, "Must ask" or "Optional", and "1 answer" or "<n> answers", joined by " · ".
std::string choiceSummary(const MenuChoice& choice);
// "via <name>".
std::string viaCategoryLabel(std::string_view categoryName);
// "via <name> · also on this dish".
std::string bothWaysLabel(std::string_view categoryName);
// The question asked before a choice is deleted, naming up to 8 dishes and 8 categories.
std::string choiceDeleteMessage(std::string_view choiceName, const std::vector<std::string>& categoryNames,
                                const std::vector<std::string>& dishNames);

}  // namespace quorvel

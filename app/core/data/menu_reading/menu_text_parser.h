#pragma once

// Turns the positioned words of a printed menu into the draft the import reads: categories from
// headings, dishes with their prices, descriptions and choices, and remarks for the review where
// the page left a doubt. Nothing read is dropped: a dish without a price stays with price 0.

#include "core/data/menu_reading/menu_words.h"

#include <string>
#include <vector>

namespace quorvel {

namespace cloud {
class ValueMap;
}

// Remarks the review shows on a dish.
inline constexpr const char* kMenuNoPriceWarning = "No price was found for this dish. Enter a price.";
inline constexpr const char* kMenuNoHeadingWarning = "This dish is above the first heading. Choose its category.";
inline constexpr const char* kMenuSecondPriceWarning = "Only the first price was read.";
inline constexpr const char* kMenuProseChoiceWarning = "Choices are written in the description. Add them by hand.";
// A price read but doubted: from a line that gathered two dishes, set far from its name, or an
// unlikely amount. The review shows such dishes first; the till's review reads the same text.
inline constexpr const char* kMenuCheckPriceWarning = "Check this price";
inline constexpr const char* kMenuHardToReadWarning = "Check this dish: the page was hard to read here.";

// OCR confidences below this (of 100) mark a dish for checking.
inline constexpr double kMenuDoubtfulConfidence = 60;

// {"categories", "presetGroups" (empty), "items", "warnings"} in the reading order of the pages:
// page by page, each page's columns left to right, each column top to bottom.
cloud::ValueMap parseMenuWords(const std::vector<MenuPageWords>& pages);

}  // namespace quorvel

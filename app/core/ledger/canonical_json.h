#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace quorvel {

// The one text form of an event payload, so the same facts always hash the same: compact, map
// keys sorted by UTF-16 code units at every depth, lists in order, integers apart from reals
// (12 vs 12.0), reals in their shortest round-trip form. Throws ArgumentError for what has no
// such form (a non-finite real, binary data, text that is not UTF-8).
std::string canonicalJson(const nlohmann::ordered_json& value);

// Whether the JSON text `json` holds the value whose canonical text is `canonical`: read back and
// written canonically, it is `canonical` byte for byte. Text in the compact form the writers here
// produce is compared by sorting its map keys alone; any other form is read in full.
bool matchesCanonicalJson(std::string_view json, std::string_view canonical);

// A real as canonical JSON writes it: "12.0", "0.1", "1e-7", "1e+21".
std::string canonicalReal(double value);

}  // namespace quorvel

#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace quorvel {

// A figure already written as text ("12.50", "-0.50", "12.5"); written to its cell unchanged.
struct CsvNumber {
  std::string text;
  bool operator==(const CsvNumber&) const = default;
};

// One cell of a day sheet. A real is accepted here only to be refused when written: every
// figure must be formatted first, so the sheet never shows a binary rounding.
using CsvValue = std::variant<std::monostate, std::int64_t, CsvNumber, double, std::string>;
using CsvRow = std::vector<CsvValue>;

// The 35 column names of a day sheet, in order.
const std::vector<std::string>& salesCsvHeader();

// A cell: empty, digits, a figure unchanged, or text guarded against formulas (a leading
// "=", "+", "-", "@", tab or carriage return gets a "'") and quoted when it holds a comma, a
// quotation mark or a line break. Throws ArgumentError for a real.
std::string csvCell(const CsvValue& value);
// Cells joined by ",", without the line end.
std::string csvLine(const CsvRow& cells);
// The byte-order mark, the header line and one line per row, each ending with "\n".
std::string csvSheet(const std::vector<CsvRow>& rows);

}  // namespace quorvel

/*
 * Writes a sheet of sales as CSV text. csvSheet puts the header and then the rows through csvLine,
 * which asks csvCell for each cell's text, and only string cells go on to guardedText. Cells are
 * placed by position alone, so a row must follow the order of salesCsvHeader.
 */
#include "core/ledger/csv_sheet.h"

#include "core/errors/exceptions.h"

namespace quorvel {

namespace {

// The apostrophe goes in before the quoting, so it lands inside the quotation marks: =A1,B1
// becomes "'=A1,B1".
std::string guardedText(std::string text) {
  if (!text.empty()) {
    const char first = text.front();
    if (first == '=' || first == '+' || first == '-' || first == '@' || first == '\t' || first == '\r') {
      text.insert(text.begin(), '\'');
    }
  }
  if (text.find_first_of(",\"\n\r") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) {
    // A quotation mark inside a quoted cell is doubled, so 5" pan is written as "5"" pan".
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

}  // namespace

const std::vector<std::string>& salesCsvHeader() {
  static const std::vector<std::string> header{
      "seq",           "date",         "time",         "type",           "reference",       "status",
      "table",         "room",         "customer_name", "category",      "item",            "options",
      "quantity",      "unit_price",   "line_total",   "item_count",     "subtotal",        "discount_percent",
      "discount",      "taxable_amount", "tax_rate_percent", "tax",      "delivery_fee",    "bag_count",
      "bag_fee",       "total",        "payment_method", "cash_received", "change_given",   "paid_by",
      "taken_by",      "note",         "void_reason",  "voided_by",      "voided_at"};
  return header;
}

std::string csvCell(const CsvValue& value) {
  return std::visit(
      [](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          return {};
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
          return std::to_string(v);
        } else if constexpr (std::is_same_v<T, CsvNumber>) {
          // Skips the guard, so -0.50 stays a number; the same characters in a string cell would
          // get an apostrophe.
          return v.text;
        } else if constexpr (std::is_same_v<T, double>) {
          throw ArgumentError("value: a figure is a CsvNumber");
        } else {
          return guardedText(v);
        }
      },
      value);
}

std::string csvLine(const CsvRow& cells) {
  std::string line;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) line += ',';
    line += csvCell(cells[i]);
  }
  return line;
}

std::string csvSheet(const std::vector<CsvRow>& rows) {
  // The UTF-8 byte-order mark lets spreadsheet programs recognise the encoding of accented names.
  std::string sheet = "\xEF\xBB\xBF";
  CsvRow header;
  for (const auto& name : salesCsvHeader()) header.emplace_back(name);
  sheet += csvLine(header);
  sheet += '\n';
  for (const auto& row : rows) {
    sheet += csvLine(row);
    sheet += '\n';
  }
  return sheet;
}

}  // namespace quorvel

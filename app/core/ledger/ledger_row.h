#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quorvel {

// One value of a sales file, as bound to a parameter or read from a column.
using LedgerValue = std::variant<std::nullptr_t, std::int64_t, double, std::string>;

// One result row of LedgerDatabase::select, read by column name.
class LedgerRow {
 public:
  LedgerRow(std::shared_ptr<const std::vector<std::string>> columns, std::vector<LedgerValue> values)
      : columns_(std::move(columns)), values_(std::move(values)) {}

  // Throws ArgumentError for a column the query does not give.
  const LedgerValue& operator[](std::string_view column) const;
  bool isNull(std::string_view column) const { return std::holds_alternative<std::nullptr_t>((*this)[column]); }
  // Typed reads; throw FormatException("<column> is not a text" / "... an integer" / "... a number").
  std::string text(std::string_view column) const;
  std::optional<std::string> optionalText(std::string_view column) const;
  std::int64_t integer(std::string_view column) const;
  std::optional<std::int64_t> optionalInteger(std::string_view column) const;
  double number(std::string_view column) const;  // an integer or a real

  const std::vector<std::string>& columns() const { return *columns_; }
  const std::vector<LedgerValue>& values() const { return values_; }

 private:
  std::shared_ptr<const std::vector<std::string>> columns_;
  std::vector<LedgerValue> values_;
};

}  // namespace quorvel

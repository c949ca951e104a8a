#pragma once

#include "core/sales_domain/order_enums.h"

#include <optional>

namespace quorvel::cloud {
class Value;
class ValueMap;
}  // namespace quorvel::cloud

namespace quorvel {

enum class ReceiptAlign { left, center, right };

template <>
struct EnumNames<ReceiptAlign> {
  static constexpr std::string_view typeName = "ReceiptAlign";
  static constexpr auto names = std::to_array<std::string_view>({"left", "center", "right"});
};

// How one section of a receipt prints. Sizes are in printer dots.
struct ReceiptSectionStyle {
  static constexpr double kMinFontSize = 14;
  static constexpr double kMaxFontSize = 96;

  double fontSize = 24;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool invert = false;
  ReceiptAlign align = ReceiptAlign::left;

  struct Changes {
    std::optional<double> fontSize = std::nullopt;
    std::optional<bool> bold = std::nullopt;
    std::optional<bool> italic = std::nullopt;
    std::optional<bool> underline = std::nullopt;
    std::optional<bool> invert = std::nullopt;
    std::optional<ReceiptAlign> align = std::nullopt;
  };

  // Tolerant: a value that is not a map gives `fallback`; inside a map each key that is absent,
  // of the wrong kind or out of range keeps that field of `fallback`. Never throws.
  static ReceiptSectionStyle fromMap(const cloud::Value* value, const ReceiptSectionStyle& fallback);
  // The six keys; the font size always as a real.
  cloud::ValueMap toMap() const;
  ReceiptSectionStyle copyWith(const Changes& changes) const;

  bool operator==(const ReceiptSectionStyle&) const = default;
};

}  // namespace quorvel

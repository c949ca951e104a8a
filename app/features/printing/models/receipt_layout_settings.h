#pragma once

#include "features/printing/models/receipt_section_style.h"

#include <optional>
#include <string>

namespace quorvel {

enum class ReceiptDividerStyle { dashed, doubled, dotted, starred, none };

template <>
struct EnumNames<ReceiptDividerStyle> {
  static constexpr std::string_view typeName = "ReceiptDividerStyle";
  static constexpr auto names = std::to_array<std::string_view>({"dashed", "doubled", "dotted", "starred", "none"});
};

// The restaurant's one receipt layout, shared by all its devices: the cloud document
// businesses/<id>/settings/receiptLayout. Reading is tolerant: every value that is missing, of
// the wrong kind or out of range falls back to its own default, so a layout never fails to read.
struct ReceiptLayoutSettings {
  ReceiptSectionStyle restaurantName{.fontSize = 48, .bold = true, .align = ReceiptAlign::center};
  std::string headerNote;
  ReceiptSectionStyle headerNoteStyle{.fontSize = 22, .align = ReceiptAlign::center};
  ReceiptSectionStyle orderHeader{.fontSize = 32, .bold = true, .align = ReceiptAlign::center};
  ReceiptSectionStyle customerBlock{.fontSize = 24, .align = ReceiptAlign::left};
  bool showCustomerBlock = true;
  ReceiptSectionStyle category{.fontSize = 26, .bold = true, .align = ReceiptAlign::left};
  bool showCategories = true;
  ReceiptSectionStyle items{.fontSize = 24, .bold = true, .align = ReceiptAlign::left};
  ReceiptSectionStyle subOptions{.fontSize = 20, .align = ReceiptAlign::left};
  bool showSubOptions = true;
  ReceiptSectionStyle totals{.fontSize = 24, .align = ReceiptAlign::left};
  bool showDateLine = true;
  std::string footerMessage;
  ReceiptSectionStyle footerMessageStyle{.fontSize = 20, .align = ReceiptAlign::center};
  ReceiptDividerStyle dividerStyle = ReceiptDividerStyle::dashed;

  struct Changes {
    std::optional<ReceiptSectionStyle> restaurantName = std::nullopt;
    std::optional<std::string> headerNote = std::nullopt;
    std::optional<ReceiptSectionStyle> headerNoteStyle = std::nullopt;
    std::optional<ReceiptSectionStyle> orderHeader = std::nullopt;
    std::optional<ReceiptSectionStyle> customerBlock = std::nullopt;
    std::optional<bool> showCustomerBlock = std::nullopt;
    std::optional<ReceiptSectionStyle> category = std::nullopt;
    std::optional<bool> showCategories = std::nullopt;
    std::optional<ReceiptSectionStyle> items = std::nullopt;
    std::optional<ReceiptSectionStyle> subOptions = std::nullopt;
    std::optional<bool> showSubOptions = std::nullopt;
    std::optional<ReceiptSectionStyle> totals = std::nullopt;
    std::optional<bool> showDateLine = std::nullopt;
    std::optional<std::string> footerMessage = std::nullopt;
    std::optional<ReceiptSectionStyle> footerMessageStyle = std::nullopt;
    std::optional<ReceiptDividerStyle> dividerStyle = std::nullopt;
  };

  // The default layout: what an absent document reads as, what is streamed without a
  // restaurant, and what the editor's Reset puts back.
  static const ReceiptLayoutSettings& defaults();

  // An absent map (no document) gives the default layout. Keys other than the sixteen are ignored.
  static ReceiptLayoutSettings fromMap(const cloud::ValueMap* map);
  // All sixteen keys, in field order; texts as typed (they are trimmed only when printed).
  cloud::ValueMap toMap() const;
  ReceiptLayoutSettings copyWith(const Changes& changes) const;

  bool operator==(const ReceiptLayoutSettings&) const = default;
};

}  // namespace quorvel

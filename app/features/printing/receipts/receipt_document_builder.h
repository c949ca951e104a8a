#pragma once

#include "features/printing/receipts/receipt_document.h"

#include <optional>
#include <string>

namespace quorvel {

struct BusinessSettings;
struct OrderModel;
struct SessionBillModel;

// Makes the three papers of the till. Reads nothing but its arguments (no clock, storage or
// providers); an amount Money refuses stops the build with Money's ArgumentError.
class ReceiptDocumentBuilder {
 public:
  // Every print of an order: kitchen ticket, takeout ticket, the layout editor's sample.
  ReceiptDocument buildOrderReceipt(const std::string& businessName, const ReceiptLayoutSettings& layout,
                                    const OrderModel& order, const BusinessSettings& settings, bool training) const;
  // The final bill of a table visit.
  ReceiptDocument buildSessionReceipt(const SessionBillModel& bill, const std::string& businessName,
                                      const ReceiptLayoutSettings& layout, bool training) const;
  // The printer test page; it ignores the layout.
  ReceiptDocument buildTestReceipt(const std::optional<std::string>& address, const std::string& location,
                                   const std::string& mode, std::optional<int> port,
                                   const std::string& printerName) const;
};

// The styles of fixed content.
namespace receipt_styles {
inline constexpr ReceiptSectionStyle small{.fontSize = 20};
inline constexpr ReceiptSectionStyle note{.fontSize = 20, .italic = true};
inline constexpr ReceiptSectionStyle billTitle{.fontSize = 28, .bold = true, .align = ReceiptAlign::center};
inline constexpr ReceiptSectionStyle closing{.fontSize = 20, .align = ReceiptAlign::center};
inline constexpr ReceiptSectionStyle training{.fontSize = 20, .bold = true, .align = ReceiptAlign::center};
inline constexpr ReceiptSectionStyle lastLine{.fontSize = 18, .align = ReceiptAlign::center};
inline constexpr ReceiptSectionStyle testTitle{.fontSize = 32, .bold = true, .align = ReceiptAlign::center};
inline constexpr ReceiptSectionStyle testBold{.fontSize = 24, .bold = true};
inline constexpr ReceiptSectionStyle testItalic{.fontSize = 24, .italic = true};
inline constexpr ReceiptSectionStyle testInverted{.fontSize = 24, .invert = true, .align = ReceiptAlign::center};
}  // namespace receipt_styles

inline constexpr const char* kTrainingMarkerText = "TRAINING MODE - NOT A RECEIPT";
inline constexpr const char* kLastLineText = "Powered by Quorvel";

}  // namespace quorvel

#pragma once

#include <QString>

#include <optional>
#include <string_view>

namespace quorvel {

// How much staff may type into each free text. Whatever is typed is kept, sent to the cloud and
// printed in full on every ticket and bill, so each text is bounded where it is entered, with the
// field's own message, instead of being cut on paper. Lengths count UTF-16 code units, as an edit
// field's maximumLength does.
struct TextLimit {
  int characters;
  // The field as a sentence starts it: "A table name", "A note".
  const char* what;
};

namespace textLimits {
inline constexpr TextLimit dishName{120, "An item name"};
inline constexpr TextLimit categoryName{120, "A category name"};
inline constexpr TextLimit choiceQuestion{120, "What the waiter asks"};
inline constexpr TextLimit choiceAnswer{120, "An answer"};
inline constexpr TextLimit roomName{60, "A room name"};
inline constexpr TextLimit tableName{60, "A table name"};
inline constexpr TextLimit orderNote{500, "An order note"};
inline constexpr TextLimit lineNote{300, "A note"};
inline constexpr TextLimit customerName{80, "A name"};
inline constexpr TextLimit customerPhone{30, "A phone number"};
inline constexpr TextLimit address{300, "An address"};  // the whole delivery address
inline constexpr TextLimit addressLine{120, "An address line"};
inline constexpr TextLimit addressUnit{30, "An apartment or unit"};
inline constexpr TextLimit city{60, "A city"};
inline constexpr TextLimit postalCode{12, "A postal code"};
inline constexpr TextLimit reason{200, "A reason"};
inline constexpr TextLimit personName{60, "A name"};
inline constexpr TextLimit businessName{120, "A restaurant name"};
inline constexpr TextLimit receiptNote{300, "This text"};
inline constexpr TextLimit description{300, "A description"};
inline constexpr TextLimit printerName{60, "A printer name"};
inline constexpr TextLimit printerLocation{60, "A location"};
inline constexpr TextLimit roleName{60, "A role name"};
}  // namespace textLimits

// The number of UTF-16 code units of `text`, as an edit field counts them.
int textLength(std::string_view text);

// The field's message when `text` is longer than the limit ("A note can be at most 300
// characters."), none when it fits.
std::optional<QString> textTooLong(const QString& text, TextLimit limit);
std::optional<QString> textTooLong(std::string_view text, TextLimit limit);

// The message alone, for a field that shows it next to its own count.
QString textLimitMessage(TextLimit limit);

}  // namespace quorvel

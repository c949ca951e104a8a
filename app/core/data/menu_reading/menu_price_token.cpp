/*
 * Turns one printed word from a menu into money or a measure, working on its raw UTF-8 bytes. A
 * price loses a leading plus sign and one currency mark, then its digits are read as a whole
 * amount with optional two-digit pennies; a pair such as "8.50/12" is split at the slash and read
 * by the same steps. Amounts come back as hundredths whatever the currency, and text that doesn't
 * fit a pattern to its last byte gives no value rather than a partial one. The measure tests share
 * the digit and punctuation helpers but keep their own list of units.
 */
#include "core/data/menu_reading/menu_price_token.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace quorvel {

namespace {

// Signs and codes menus print beside their prices. Codes are matched as printed or in capitals.
constexpr std::array<std::string_view, 31> kCurrencyMarks{
    "\xC2\xA3",  // £
    "$",
    "\xE2\x82\xAC",  // €
    "\xC2\xA5",      // ¥
    "\xEF\xBF\xA5",  // ￥
    "\xE5\x86\x86",  // 円
    "\xE2\x82\xB9",  // ₹
    "\xE2\x82\xA9",  // ₩
    "\xE2\x82\xBA",  // ₺
    "\xE2\x82\xBD",  // ₽
    "Ft", "kr", "kr.", "z\xC5\x82", "K\xC4\x8D", "CHF", "Fr.", "EUR", "USD", "GBP", "HUF", "PLN", "CZK", "SEK", "NOK",
    "DKK", "JPY", "Lei", "lei", "RON", "Rs"};

// Compared with a lower-cased token, so entries here must be in lower case.
constexpr std::array<std::string_view, 24> kMeasureUnits{
    "l",  "cl", "ml", "dl",    "ltr", "litre", "liter", "litres", "liters", "pint", "pints", "pt",
    "oz", "fl", "g",  "gr",    "kg",  "lb",    "lbs",   "%",      "cm",     "in",   "inch", "\xE2\x80\xB3"};

// Blanks and marks that group thousands: "1.250", "1,250", "1'250", "1’250", "1 250".
constexpr std::array<std::string_view, 7> kGroupMarks{".", ",", "'", "\xE2\x80\x99", " ", "\xC2\xA0", "\xE2\x80\xAF"};

bool startsWithBytes(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }
bool endsWithBytes(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::string upper(std::string_view text) {
  std::string out(text);
  // The cast keeps UTF-8 bytes above 0x7F from reaching toupper as negative values, which it
  // doesn't accept.
  for (char& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool isCurrencyMark(std::string_view text) {
  if (text.empty()) return false;
  const std::string capitals = upper(text);
  // Both sides are raised to capitals, so "eur" and "Eur" match as well as "EUR".
  return std::any_of(kCurrencyMarks.begin(), kCurrencyMarks.end(),
                     [&](std::string_view mark) { return text == mark || capitals == upper(mark); });
}

// The longest currency mark `token` starts (or ends) with, by length in bytes; 0 for none.
std::size_t markAtStart(std::string_view token) {
  std::size_t longest = 0;
  // The token must not be empty, or size() - 1 wraps round. Stopping one byte short leaves
  // something for the amount, so "£" alone yields 0; going on after a match lets "kr." win over
  // "kr" in "kr.50".
  for (std::size_t length = 1; length <= std::min<std::size_t>(token.size() - 1, 4); ++length)
    if (isCurrencyMark(token.substr(0, length))) longest = length;
  return longest;
}

std::size_t markAtEnd(std::string_view token) {
  std::size_t longest = 0;
  for (std::size_t length = 1; length <= std::min<std::size_t>(token.size() - 1, 4); ++length)
    if (isCurrencyMark(token.substr(token.size() - length))) longest = length;
  return longest;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A run of digits at the front of `text`, taken off it.
std::string_view takeDigits(std::string_view& text) {
  std::size_t at = 0;
  while (at < text.size() && isDigit(text[at])) ++at;
  const auto digits = text.substr(0, at);
  text.remove_prefix(at);
  return digits;
}

// Expects digits only; wholeAmount passes at most five at a time, so the value can't overflow.
std::int64_t valueOf(std::string_view digits) {
  std::int64_t value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  return value;
}

// The whole amount before any pennies: "12", "12500", or grouped "1.250", "12 500", "1'250'000".
// `decimalMark` is the mark the pennies follow, which can't also group thousands.
std::optional<std::int64_t> wholeAmount(std::string_view text, char decimalMark) {
  const auto first = takeDigits(text);
  if (first.empty()) return std::nullopt;
  // Without grouping, five digits are the most taken: "12500" is an amount, "123456" is not.
  if (text.empty()) return first.size() <= 5 ? std::optional(valueOf(first)) : std::nullopt;
  if (first.size() > 3) return std::nullopt;
  std::int64_t value = valueOf(first);
  std::string_view group;
  for (std::string_view mark : kGroupMarks)
    if (startsWithBytes(text, mark)) group = mark;
  // In "1.250.50" the point already marks the pennies, so it can't group as well and the token is
  // refused; "1,250.50" passes.
  if (group.empty() || (group.size() == 1 && group[0] == decimalMark)) return std::nullopt;
  int groups = 0;
  while (!text.empty()) {
    if (!startsWithBytes(text, group)) return std::nullopt;
    text.remove_prefix(group.size());
    const auto digits = takeDigits(text);
    // Exactly three digits must follow each mark, at most twice, which refuses "12.5" and caps the
    // amount at 999,999,999.
    if (digits.size() != 3 || ++groups > 2) return std::nullopt;
    value = value * 1000 + valueOf(digits);
  }
  return value;
}

std::optional<std::int64_t> bareAmount(std::string_view token) {
  // "9.-", "12,-", "9.–": a round amount.
  for (std::string_view round : {".-", ",-", ".\xE2\x80\x93", ",\xE2\x80\x93", ".\xE2\x80\x94", ",\xE2\x80\x94"})
    if (endsWithBytes(token, round)) {
      const auto whole = wholeAmount(token.substr(0, token.size() - round.size()), token[token.size() - round.size()]);
      return whole ? std::optional(*whole * 100) : std::nullopt;
    }
  // Pennies need exactly two digits after the mark: "12.50" gives 12 * 100 + 5 * 10 + 0 = 1250.
  // "1.250" has a digit in that place, so it falls through and reads as 1250 whole units, 125000.
  if (token.size() >= 4 && (token[token.size() - 3] == '.' || token[token.size() - 3] == ',') &&
      isDigit(token[token.size() - 2]) && isDigit(token.back())) {
    const char mark = token[token.size() - 3];
    const auto whole = wholeAmount(token.substr(0, token.size() - 3), mark);
    if (!whole) return std::nullopt;
    return *whole * 100 + (token[token.size() - 2] - '0') * 10 + (token.back() - '0');
  }
  const auto whole = wholeAmount(token, 0);
  return whole ? std::optional(*whole * 100) : std::nullopt;
}

std::string_view withoutTrailingPunctuation(std::string_view token) {
  while (!token.empty() && (token.back() == ',' || token.back() == ';')) token.remove_suffix(1);
  return token;
}

}  // namespace

std::optional<std::int64_t> menuPricePence(std::string_view token) {
  if (!token.empty() && token.front() == '+') token.remove_prefix(1);
  if (token.empty()) return std::nullopt;
  // A mark is taken from one end only, so "£5€" keeps its "€" and is refused later. One blank
  // between mark and amount goes too, as in "12.50 €".
  if (const std::size_t mark = markAtStart(token)) {
    token.remove_prefix(mark);
    if (!token.empty() && (token.front() == ' ' || startsWithBytes(token, "\xC2\xA0"))) token.remove_prefix(token.front() == ' ' ? 1 : 2);
  } else if (const std::size_t end = markAtEnd(token)) {
    token.remove_suffix(end);
    if (!token.empty() && token.back() == ' ') token.remove_suffix(1);
    else if (endsWithBytes(token, "\xC2\xA0")) token.remove_suffix(2);
  }
  // Also refuses a second sign or a bare decimal, such as "£+2" or ".50".
  if (token.empty() || !isDigit(token.front())) return std::nullopt;
  return bareAmount(token);
}

std::optional<std::pair<std::int64_t, std::int64_t>> menuPricePair(std::string_view token) {
  const auto slash = token.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const auto first = menuPricePence(token.substr(0, slash));
  // Only the first price may carry a plus or a currency mark: "£8.50/12" gives 850 and 1200, while
  // "8/£12" gives none. A second slash fails here too.
  const auto second = bareAmount(token.substr(slash + 1));
  if (!first || !second) return std::nullopt;
  return std::pair{*first, *second};
}

bool isMenuCurrencySign(std::string_view token) { return isCurrencyMark(token); }

// A plain whole number counts as well: "12," loses its comma and passes as 1200.
bool looksLikeMenuPrice(std::string_view token) {
  token = withoutTrailingPunctuation(token);
  return menuPricePence(token).has_value() || menuPricePair(token).has_value();
}

bool isMenuMeasureUnit(std::string_view token) {
  token = withoutTrailingPunctuation(token);
  while (!token.empty() && (token.back() == '.' || token.back() == ')')) token.remove_suffix(1);
  std::string lower(token);
  for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
  return std::find(kMeasureUnits.begin(), kMeasureUnits.end(), lower) != kMeasureUnits.end();
}

// Number and unit must be joined in one token: "(330ml)" passes, its closing bracket dropped by
// the unit test, but "330" alone does not.
bool isMenuMeasure(std::string_view token) {
  token = withoutTrailingPunctuation(token);
  while (!token.empty() && token.front() == '(') token.remove_prefix(1);
  std::size_t at = 0;
  bool digits = false;
  // Points, commas and slashes count only after a digit, so "1/2pt" is read through to "pt" while
  // ".5l" stops at once.
  while (at < token.size() && (isDigit(token[at]) || ((token[at] == '.' || token[at] == ',' || token[at] == '/') && digits))) {
    digits = digits || isDigit(token[at]);
    ++at;
  }
  return digits && at < token.size() && isMenuMeasureUnit(token.substr(at));
}

}  // namespace quorvel

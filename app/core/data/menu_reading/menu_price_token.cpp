#include "core/data/menu_reading/menu_price_token.h"

#include <algorithm>
#include <array>

namespace quorvel {

namespace {

constexpr std::array<std::string_view, 3> kCurrencySigns{"\xC2\xA3", "$", "\xE2\x82\xAC"};

bool startsWithBytes(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }
bool endsWithBytes(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::optional<std::int64_t> bareAmount(std::string_view token) {
  std::int64_t whole = 0;
  std::size_t digits = 0;
  while (digits < token.size() && token[digits] >= '0' && token[digits] <= '9') {
    whole = whole * 10 + (token[digits] - '0');
    ++digits;
  }
  if (digits == 0 || digits > 5) return std::nullopt;
  token.remove_prefix(digits);
  if (token.empty()) return whole * 100;
  if (token.size() != 3 || (token[0] != '.' && token[0] != ',')) return std::nullopt;
  if (token[1] < '0' || token[1] > '9' || token[2] < '0' || token[2] > '9') return std::nullopt;
  return whole * 100 + (token[1] - '0') * 10 + (token[2] - '0');
}

std::string_view withoutTrailingPunctuation(std::string_view token) {
  while (!token.empty() && (token.back() == ',' || token.back() == ';')) token.remove_suffix(1);
  return token;
}

}  // namespace

std::optional<std::int64_t> menuPricePence(std::string_view token) {
  if (!token.empty() && token.front() == '+') token.remove_prefix(1);
  bool signed_ = false;
  for (std::string_view sign : kCurrencySigns)
    if (startsWithBytes(token, sign)) {
      token.remove_prefix(sign.size());
      signed_ = true;
      break;
    }
  if (!signed_)
    for (std::string_view sign : kCurrencySigns)
      if (endsWithBytes(token, sign)) {
        token.remove_suffix(sign.size());
        break;
      }
  return bareAmount(token);
}

std::optional<std::pair<std::int64_t, std::int64_t>> menuPricePair(std::string_view token) {
  const auto slash = token.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const auto first = menuPricePence(token.substr(0, slash));
  const auto second = bareAmount(token.substr(slash + 1));
  if (!first || !second) return std::nullopt;
  return std::pair{*first, *second};
}

bool isMenuCurrencySign(std::string_view token) {
  return std::find(kCurrencySigns.begin(), kCurrencySigns.end(), token) != kCurrencySigns.end();
}

bool looksLikeMenuPrice(std::string_view token) {
  token = withoutTrailingPunctuation(token);
  return menuPricePence(token).has_value() || menuPricePair(token).has_value();
}

}  // namespace quorvel

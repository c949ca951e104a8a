#include "core/data/menu_reading/menu_price_token.h"

namespace quorvel {

namespace {

bool startsWithBytes(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

}  // namespace

std::optional<std::int64_t> menuPricePence(std::string_view token) {
  if (!token.empty() && token.front() == '+') token.remove_prefix(1);
  for (std::string_view sign : {"\xC2\xA3", "$", "\xE2\x82\xAC"})
    if (startsWithBytes(token, sign)) {
      token.remove_prefix(sign.size());
      break;
    }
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

}  // namespace quorvel

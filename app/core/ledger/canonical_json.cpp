#include "core/ledger/canonical_json.h"

#include "core/errors/exceptions.h"
#include "core/format/json_text.h"

#include <QString>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvel {
namespace {

void writeString(std::string_view text, std::string& out) {
  // A refusal leaves `out` half written, and canonicalJson drops it.
  if (!appendJsonText(out, text)) throw ArgumentError("JSON text is not valid UTF-8");
}

bool outsideBasicPlane(const std::string& text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0xF0; });
}

// Map keys compare by UTF-16 code units. UTF-8 bytes sort as code points, which is the same order
// unless a character outside the basic plane (a 4-byte sequence) meets one from U+E000 up: only
// maps with such a key compare the UTF-16 forms.
bool utf16Less(const std::string& a, const std::string& b) {
  const QString left = QString::fromUtf8(a.data(), qsizetype(a.size()));
  const QString right = QString::fromUtf8(b.data(), qsizetype(b.size()));
  return std::lexicographical_compare(left.utf16(), left.utf16() + left.size(), right.utf16(),
                                      right.utf16() + right.size());
}

void writeValue(const nlohmann::ordered_json& value, std::string& out) {
  using Type = nlohmann::ordered_json::value_t;
  switch (value.type()) {
    case Type::null: out += "null"; return;
    case Type::boolean: out += value.get<bool>() ? "true" : "false"; return;
    case Type::number_integer: out += std::to_string(value.get<std::int64_t>()); return;
    case Type::number_unsigned: out += std::to_string(value.get<std::uint64_t>()); return;
    case Type::number_float: out += canonicalReal(value.get<double>()); return;
    case Type::string: writeString(value.get_ref<const std::string&>(), out); return;
    case Type::array: {
      out += '[';
      bool first = true;
      for (const auto& element : value) {
        if (!first) out += ',';
        first = false;
        writeValue(element, out);
      }
      out += ']';
      return;
    }
    case Type::object: {
      std::vector<std::pair<const std::string*, const nlohmann::ordered_json*>> entries;
      entries.reserve(value.size());
      for (auto it = value.begin(); it != value.end(); ++it) entries.emplace_back(&it.key(), &it.value());
      const bool anyOutside =
          std::any_of(entries.begin(), entries.end(), [](const auto& entry) { return outsideBasicPlane(*entry.first); });
      if (anyOutside) {
        std::sort(entries.begin(), entries.end(),
                  [](const auto& a, const auto& b) { return utf16Less(*a.first, *b.first); });
      } else {
        std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return *a.first < *b.first; });
      }
      out += '{';
      bool first = true;
      for (const auto& [key, element] : entries) {
        if (!first) out += ',';
        first = false;
        writeString(*key, out);
        out += ':';
        writeValue(*element, out);
      }
      out += '}';
      return;
    }
    case Type::binary:
    case Type::discarded:
      break;
  }
  throw ArgumentError("JSON cannot hold this value");
}

}  // namespace

std::string canonicalReal(double value) {
  if (!std::isfinite(value)) throw ArgumentError("JSON cannot hold a real that is not finite");
  if (value == 0) return std::signbit(value) ? "-0.0" : "0.0";
  // Shortest round-trip digits and exponent, then laid out the way script engines print numbers.
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific);
  const std::string_view scientific(buffer, std::size_t(result.ptr - buffer));
  const std::size_t ePos = scientific.find('e');
  std::string digits;
  for (const char c : scientific.substr(0, ePos))
    if (c != '.') digits += c;
  const int exponent = std::stoi(std::string(scientific.substr(ePos + 1)));
  const int k = int(digits.size());
  const int n = exponent + 1;  // the decimal point sits after n digits

  std::string out = value < 0 ? "-" : "";
  if (k <= n && n <= 21) {
    out += digits + std::string(std::size_t(n - k), '0') + ".0";
  } else if (0 < n && n <= 21) {
    out += digits.substr(0, std::size_t(n)) + "." + digits.substr(std::size_t(n));
  } else if (-6 < n && n <= 0) {
    out += "0." + std::string(std::size_t(-n), '0') + digits;
  } else {
    out += digits.substr(0, 1);
    if (k > 1) out += "." + digits.substr(1);
    out += n - 1 >= 0 ? "e+" : "e-";
    out += std::to_string(std::abs(n - 1));
  }
  return out;
}

std::string canonicalJson(const nlohmann::ordered_json& value) {
  std::string out;
  writeValue(value, out);
  return out;
}

}  // namespace quorvel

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

// Rewrites JSON text as compact as the writers here leave it (no white space, keys without escapes
// or characters outside the basic plane, where byte order is the canonical order) with the keys of
// every map sorted and every other token copied as it stands. False for text of any other form.
class KeySorter {
 public:
  explicit KeySorter(std::string_view text) : text_(text) {}

  bool run(std::string& out) { return value(out, 0) && at_ == text_.size(); }

 private:
  static constexpr int kDeepest = 64;

  bool next(char c) const { return at_ < text_.size() && text_[at_] == c; }

  bool value(std::string& out, int depth) {
    if (depth > kDeepest || at_ >= text_.size()) return false;
    switch (text_[at_]) {
      case '{': return object(out, depth);
      case '[': return array(out, depth);
      case '"': {
        std::string_view token;
        if (!stringToken(token)) return false;
        out += token;
        return true;
      }
      default: break;
    }
    const std::size_t start = at_;  // a number, true, false or null
    while (at_ < text_.size() && text_[at_] != ',' && text_[at_] != ']' && text_[at_] != '}') {
      if (static_cast<unsigned char>(text_[at_]) <= ' ') return false;
      ++at_;
    }
    out += text_.substr(start, at_ - start);
    return at_ > start;
  }

  // The string token at the cursor, quotes included.
  bool stringToken(std::string_view& token) {
    const std::size_t start = at_++;
    while (at_ < text_.size()) {
      const char c = text_[at_++];
      if (c == '\\') {
        ++at_;
      } else if (c == '"') {
        token = text_.substr(start, at_ - start);
        return true;
      }
    }
    return false;
  }

  bool array(std::string& out, int depth) {
    ++at_;
    out += '[';
    if (next(']')) {
      ++at_;
      out += ']';
      return true;
    }
    for (;;) {
      if (!value(out, depth + 1)) return false;
      if (next(']')) {
        ++at_;
        out += ']';
        return true;
      }
      if (!next(',')) return false;
      ++at_;
      out += ',';
    }
  }

  bool object(std::string& out, int depth) {
    ++at_;
    if (next('}')) {
      ++at_;
      out += "{}";
      return true;
    }
    struct Member {
      std::string_view key;
      std::size_t begin;
      std::size_t end;
    };
    std::vector<Member> members;
    const std::size_t start = out.size();
    for (;;) {
      std::string_view key;
      if (!next('"') || !stringToken(key)) return false;
      for (const char c : key)
        if (c == '\\' || static_cast<unsigned char>(c) >= 0xF0) return false;
      if (!next(':')) return false;
      ++at_;
      const std::size_t begin = out.size();
      out += key;
      out += ':';
      if (!value(out, depth + 1)) return false;
      members.push_back({key, begin, out.size()});
      if (next('}')) break;
      if (!next(',')) return false;
      ++at_;
    }
    ++at_;
    std::stable_sort(members.begin(), members.end(), [](const Member& a, const Member& b) { return a.key < b.key; });
    std::string sorted;
    sorted.reserve(out.size() - start + members.size() + 1);
    sorted += '{';
    for (std::size_t i = 0; i < members.size(); ++i) {
      if (i > 0) sorted += ',';
      sorted.append(out, members[i].begin, members[i].end - members[i].begin);
    }
    sorted += '}';
    out.replace(start, std::string::npos, sorted);
    return true;
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

bool matchesCanonicalJson(std::string_view json, std::string_view canonical) {
  if (json == canonical) return true;
  // Sorting alone gives the canonical text only when every token already has its canonical form;
  // when it does not match, the text is read in full.
  std::string sorted;
  sorted.reserve(json.size());
  if (KeySorter(json).run(sorted) && sorted == canonical) return true;
  const auto parsed = nlohmann::ordered_json::parse(json, nullptr, false);
  if (parsed.is_discarded()) return false;
  try {
    return canonicalJson(parsed) == canonical;
  } catch (const ArgumentError&) {  // text that is not UTF-8
    return false;
  }
}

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

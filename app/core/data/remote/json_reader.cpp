/*
 * Reads one JSON document from UTF-8 text into a Json tree, strictly and without exceptions for
 * malformed input. readJson runs a Reader, whose methods call each other by recursive descent and
 * share one cursor, at_. Each is entered with the cursor on the first character of its part and,
 * on success, leaves it just past the last. A false result passes straight up through the callers,
 * and readJson then drops the partly built tree and returns a discarded value.
 */
#include "core/data/remote/json_reader.h"

#include "core/format/json_text.h"
#include "core/format/utf8_sequence.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <locale.h>

namespace quorvel::cloudserver {
namespace {

// Far deeper than any message may nest (messages are bounded before they are read); only a
// guard for the reader's own stack.
constexpr int kDeepest = 512;

// Reals are read as in the C locale, whatever locale the application runs in.
locale_t cLocale() {
  // Made once, on first use, and kept for the life of the process.
  static const locale_t made = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
  return made;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Gives -1 for anything but a hex digit, which hex4 takes as the end of a bad escape.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Expects a checked code point: escape rejects lone surrogates, and a pair can't exceed 0x10FFFF.
// For 0x20AC the three-byte branch gives E2, 82, AC.
void appendUtf8(std::string& out, std::uint32_t point) {
  if (point < 0x80) {
    out += char(point);
  } else if (point < 0x800) {
    out += char(0xC0 | (point >> 6));
    out += char(0x80 | (point & 0x3F));
  } else if (point < 0x10000) {
    out += char(0xE0 | (point >> 12));
    out += char(0x80 | ((point >> 6) & 0x3F));
    out += char(0x80 | (point & 0x3F));
  } else {
    out += char(0xF0 | (point >> 18));
    out += char(0x80 | ((point >> 12) & 0x3F));
    out += char(0x80 | ((point >> 6) & 0x3F));
    out += char(0x80 | (point & 0x3F));
  }
}

// Only points into the caller's text, which must stay alive while it reads.
class Reader {
 public:
  explicit Reader(std::string_view text) : at_(text.data()), end_(text.data() + text.size()) {}

  bool document(Json& out) {
    // A leading UTF-8 byte order mark is skipped, but only at the very start.
    if (end_ - at_ >= 3 && std::string_view(at_, 3) == "\xEF\xBB\xBF") at_ += 3;
    skipSpace();
    if (!value(out, 0)) return false;
    skipSpace();
    // Anything but space after the value refuses the document, so "{} x" fails.
    return at_ == end_;
  }

 private:
  const char* at_;
  const char* end_;

  void skipSpace() {
    while (at_ < end_ && isSpace(*at_)) ++at_;
  }

  bool word(std::string_view expected) {
    // The length is compared first, so the view never reaches past the end of the text.
    if (std::size_t(end_ - at_) < expected.size() || std::string_view(at_, expected.size()) != expected) return false;
    at_ += expected.size();
    return true;
  }

  bool value(Json& out, int depth) {
    if (at_ == end_) return false;
    switch (*at_) {
      // Only objects and arrays add to the depth. The outermost has depth 1, so 512 nested levels
      // are read and the 513th is refused before it recurses further.
      case '{': return object(out, depth + 1);
      case '[': return array(out, depth + 1);
      case '"': {
        std::string read;
        if (!text(read)) return false;
        out = std::move(read);
        return true;
      }
      case 't':
        if (!word("true")) return false;
        out = true;
        return true;
      case 'f':
        if (!word("false")) return false;
        out = false;
        return true;
      case 'n':
        if (!word("null")) return false;
        out = nullptr;
        return true;
      // Any other character lands here too; number refuses whatever doesn't start with a minus
      // sign or a digit.
      default: return number(out);
    }
  }

  bool object(Json& out, int depth) {
    if (depth > kDeepest) return false;
    ++at_;
    out = Json::object();
    // Refers into out, so out must not be assigned again while members are being added.
    auto& members = out.get_ref<Json::object_t&>();
    skipSpace();
    if (at_ < end_ && *at_ == '}') {
      ++at_;
      return true;
    }
    std::string key;
    while (true) {
      // Checked on each round, so a comma must be followed by another key and {"a":1,} is refused.
      if (at_ == end_ || *at_ != '"') return false;
      // text appends to what it is given, so the reused key has to be emptied first.
      key.clear();
      if (!text(key)) return false;
      skipSpace();
      if (at_ == end_ || *at_ != ':') return false;
      ++at_;
      skipSpace();
      // A repeated key keeps its first place and takes the last value.
      if (!value(members[key], depth)) return false;
      skipSpace();
      if (at_ == end_) return false;
      if (*at_ == '}') {
        ++at_;
        return true;
      }
      if (*at_ != ',') return false;
      ++at_;
      skipSpace();
    }
  }

  bool array(Json& out, int depth) {
    if (depth > kDeepest) return false;
    ++at_;
    out = Json::array();
    auto& items = out.get_ref<Json::array_t&>();
    skipSpace();
    if (at_ < end_ && *at_ == ']') {
      ++at_;
      return true;
    }
    while (true) {
      // The item is read in place at the end of the list. Nested reads change only that item, not
      // this list, so the reference holds. After a trailing comma, value meets the closing bracket
      // and fails.
      if (!value(items.emplace_back(), depth)) return false;
      skipSpace();
      if (at_ == end_) return false;
      if (*at_ == ']') {
        ++at_;
        return true;
      }
      if (*at_ != ',') return false;
      ++at_;
      skipSpace();
    }
  }

  // A quoted text, from its opening quote; its bytes are UTF-8 and its escapes are read.
  bool text(std::string& out) {
    ++at_;
    while (true) {
      // Plain characters are gathered as a run and appended in one go. Steps of eight bytes cover
      // the long stretches; the byte loop then finds exactly where the run ends, including in a
      // tail shorter than eight.
      const char* run = at_;
      while (end_ - at_ >= 8 && !anyNotPlain(at_)) at_ += 8;
      while (at_ < end_) {
        const auto c = static_cast<unsigned char>(*at_);
        if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
        ++at_;
      }
      out.append(run, at_);
      if (at_ == end_) return false;
      const auto c = static_cast<unsigned char>(*at_);
      if (c == '"') {
        ++at_;
        return true;
      }
      // Control characters must be escaped; a raw line break inside a text is refused.
      if (c < 0x20) return false;
      if (c == '\\') {
        if (!escape(out)) return false;
      } else if (!multiByte(out)) {
        return false;
      }
    }
  }

  // One character of two to four bytes, well formed.
  bool multiByte(std::string& out) {
    // A length of 0 means the bytes are not well formed, and the whole document is refused rather
    // than repaired.
    const std::size_t length = utf8SequenceAt(at_, end_);
    if (length == 0) return false;
    out.append(at_, length);
    at_ += length;
    return true;
  }

  bool hex4(std::uint32_t& point) {
    if (end_ - at_ < 4) return false;
    point = 0;
    for (int i = 0; i < 4; ++i) {
      const int digit = hexValue(at_[i]);
      if (digit < 0) return false;
      point = point * 16 + std::uint32_t(digit);
    }
    // The cursor moves only once all four digits are good.
    at_ += 4;
    return true;
  }

  bool escape(std::string& out) {
    ++at_;
    if (at_ == end_) return false;
    const char c = *at_++;
    switch (c) {
      case '"': out += '"'; return true;
      case '\\': out += '\\'; return true;
      case '/': out += '/'; return true;
      case 'b': out += '\b'; return true;
      case 'f': out += '\f'; return true;
      case 'n': out += '\n'; return true;
      case 'r': out += '\r'; return true;
      case 't': out += '\t'; return true;
      case 'u': break;
      default: return false;
    }
    std::uint32_t point = 0;
    if (!hex4(point)) return false;
    if (point >= 0xDC00 && point <= 0xDFFF) return false;  // a low surrogate alone
    if (point >= 0xD800 && point <= 0xDBFF) {
      // A high surrogate only with its low one, escaped right after it.
      std::uint32_t second = 0;
      if (!word("\\u") || !hex4(second) || second < 0xDC00 || second > 0xDFFF) return false;
      point = 0x10000 + ((point - 0xD800) << 10) + (second - 0xDC00);
    }
    appendUtf8(out, point);
    return true;
  }

  // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)? : a whole number as signed or unsigned when it
  // fits, a real otherwise; a real beyond a double's range is refused.
  bool number(Json& out) {
    const char* start = at_;
    const bool negative = at_ < end_ && *at_ == '-';
    if (negative) ++at_;
    if (at_ == end_ || !isDigit(*at_)) return false;
    // A leading zero stands alone: "01" is read as 0, and the caller then refuses the 1 left over.
    if (*at_ == '0') ++at_;
    else
      while (at_ < end_ && isDigit(*at_)) ++at_;
    // A fraction or an exponent makes a real even when the value is whole: 1 is stored as an
    // integer, 1.0 and 1e0 as reals.
    bool whole = true;
    if (at_ < end_ && *at_ == '.') {
      whole = false;
      ++at_;
      if (at_ == end_ || !isDigit(*at_)) return false;
      while (at_ < end_ && isDigit(*at_)) ++at_;
    }
    if (at_ < end_ && (*at_ == 'e' || *at_ == 'E')) {
      whole = false;
      ++at_;
      if (at_ < end_ && (*at_ == '+' || *at_ == '-')) ++at_;
      if (at_ == end_ || !isDigit(*at_)) return false;
      while (at_ < end_ && isDigit(*at_)) ++at_;
    }
    if (whole) {
      if (negative) {
        std::int64_t read = 0;
        if (std::from_chars(start, at_, read).ec == std::errc()) {
          out = read;
          return true;
        }
      } else {
        std::uint64_t read = 0;
        // Fails when the value doesn't fit: 18446744073709551615 is still an integer, and one more
        // falls through to the real below.
        if (std::from_chars(start, at_, read).ec == std::errc()) {
          out = read;
          return true;
        }
      }
    }
    // Too large a whole number is read as a real, as every real is.
    const std::string token(start, at_);
    const double real = strtod_l(token.c_str(), nullptr, cLocale());
    // 1e400 overflows to infinity and is refused here.
    if (!std::isfinite(real)) return false;
    out = real;
    return true;
  }
};

}  // namespace

// Callers must test the result: a discarded value is distinct from null, which is what the valid
// text "null" gives.
Json readJson(std::string_view text) {
  Json out;
  if (!Reader(text).document(out)) return Json(Json::value_t::discarded);
  return out;
}

}  // namespace quorvel::cloudserver

/*
 * Encodes a value by walking it recursively and appending to one shared string, so nested arrays
 * and maps need no temporary strings. append() picks the form by kind, and text, map keys and
 * timestamps all go through appendText() for quoting and escaping. An ArgumentError raised at any
 * depth leaves jsonBytes() without a result, so no partial text reaches the caller.
 */
#include "core/data/firestore/json_bytes.h"

#include "core/errors/exceptions.h"

#include <charconv>
#include <cmath>

namespace quorvel {
namespace {

void appendText(std::string& out, const std::string& text) {
  static constexpr char hex[] = "0123456789abcdef";
  out.push_back('"');
  for (const char c : text) {
    // Where char is signed, a UTF-8 byte from 0x80 up would be negative and pass the
    // control-character test below; the unsigned copy prevents that.
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (byte < 0x20) {
          out += "\\u00";
          out.push_back(hex[byte >> 4]);
          out.push_back(hex[byte & 0xF]);
        } else {
          out.push_back(c);
        }
    }
  }
  out.push_back('"');
}

void appendReal(std::string& out, double value) {
  if (!std::isfinite(value)) throw ArgumentError("jsonBytes: a number that is not finite");
  char buffer[32];
  // Without a precision, to_chars writes the shortest text that reads back as the same double,
  // whatever the locale. That is at most 24 characters, so the buffer suffices and the error code
  // needs no check.
  const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string_view written(buffer, std::size_t(result.ptr - buffer));
  out += written;
  // A real keeps a mark of being one: 12 is written 12.0.
  if (written.find_first_of(".eEn") == std::string_view::npos) out += ".0";
}

void append(std::string& out, const cloud::Value& value) {
  using K = cloud::Value::Kind;
  switch (value.kind()) {
    case K::null: out += "null"; return;
    case K::boolean: out += value.asBool() ? "true" : "false"; return;
    case K::integer: out += std::to_string(value.asInteger()); return;
    case K::real: appendReal(out, value.asReal()); return;
    case K::timestamp: appendText(out, value.asTimestamp().toLedgerText()); return;
    case K::text: appendText(out, value.asText()); return;
    case K::array: {
      out.push_back('[');
      bool first = true;
      for (const auto& element : value.asArray()) {
        if (!first) out.push_back(',');
        first = false;
        append(out, element);
      }
      out.push_back(']');
      return;
    }
    case K::map: {
      out.push_back('{');
      bool first = true;
      // Entries are written in the map's own order without sorting, so equal contents in another
      // order give different text of the same length.
      for (const auto& entry : value.asMap()) {
        if (!first) out.push_back(',');
        first = false;
        appendText(out, entry.key);
        out.push_back(':');
        append(out, entry.value);
      }
      out.push_back('}');
      return;
    }
    case K::transform: throw ArgumentError("jsonBytes: a field transform has no JSON form");
  }
}

}  // namespace

std::string jsonBytes(const cloud::Value& value) {
  std::string out;
  append(out, value);
  return out;
}

}  // namespace quorvel

/*
 * Walks nested values and appends their JSON to the caller's string as it goes. map() and value()
 * call each other down the nesting, while text(), integer() and real() write the leaves. The wire
 * flag is handed down unchanged: storedMap() starts with it off, so a transform at any depth
 * throws, and writes() starts with it on. Output is appended before the walk is known to succeed,
 * so an exception leaves a partial text behind.
 */
#include "core/data/firestore/tagged_json_writer.h"

#include "core/format/json_text.h"

#include "core/errors/exceptions.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstring>

namespace quorvel::cloud {
namespace {

constexpr const char* kTransformStored = "a field transform cannot be stored";

// Appends a literal without measuring it at run time.
template <std::size_t N>
void appendLiteral(std::string& out, const char (&literal)[N]) {
  // N counts the literal's closing zero byte, which must not reach the output.
  out.append(literal, N - 1);
}

}  // namespace

const char* transformWireName(FieldTransform::Kind kind) {
  switch (kind) {
    case FieldTransform::Kind::serverTimestamp: return "serverTimestamp";
    case FieldTransform::Kind::increment: return "increment";
    case FieldTransform::Kind::arrayUnion: return "arrayUnion";
    case FieldTransform::Kind::arrayRemove: return "arrayRemove";
  }
  return "";
}

const char* writeKindWireName(WriteOperation::Kind kind) {
  switch (kind) {
    case WriteOperation::Kind::set: return "set";
    case WriteOperation::Kind::merge: return "merge";
    case WriteOperation::Kind::update: return "update";
    case WriteOperation::Kind::remove: break;
  }
  return "remove";
}

// A transform met first throws ArgumentError straight from value(), past this catch. The catch
// covers the other order: with a malformed text under "a" and a transform under "b", the walk
// stops at "a", and the scan then finds "b".
void TaggedJsonWriter::storedMap(const ValueMap& map) {
  try {
    this->map(map, false);
  } catch (const nlohmann::json::type_error&) {
    // Written as a tree, the transform was refused while the tree was built, before its dump
    // checked any text.
    for (const auto& entry : map)
      if (holdsTransform(entry.value)) throw ArgumentError(kTransformStored);
    throw;
  }
}

// Kind names are fixed plain words and go in unescaped; the path can hold characters that need
// escaping, so it goes through text(), which adds the quotes too.
void TaggedJsonWriter::writes(const WriteList& writes) {
  out_.push_back('[');
  bool first = true;
  for (const auto& write : writes) {
    if (!first) out_.push_back(',');
    first = false;
    appendLiteral(out_, R"({"kind":")");
    out_.append(writeKindWireName(write.kind));
    appendLiteral(out_, R"(","path":)");
    text(write.path.toString());
    appendLiteral(out_, R"(,"data":)");
    map(write.data, true);
    out_.push_back('}');
  }
  out_.push_back(']');
}

void TaggedJsonWriter::text(std::string_view text) {
  // Remembers where this text begins, so that whatever a failed appendJsonText left behind is cut
  // off before the second attempt.
  const std::size_t start = out_.size();
  if (appendJsonText(out_, text)) return;
  // Not UTF-8: the text goes through nlohmann's own dump, so that it fails exactly as the tree's
  // dump would (the same type_error, byte and index).
  out_.resize(start);
  out_.append(nlohmann::ordered_json(std::string(text)).dump());
}

// The longest value, -9223372036854775808, takes 20 characters, so the buffer always suffices and
// the result's error code needs no check.
void TaggedJsonWriter::integer(std::int64_t value) {
  char buffer[24];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
  out_.append(buffer, static_cast<std::size_t>(written.ptr - buffer));
}

void TaggedJsonWriter::real(double value) {
  // JSON has no words for the reals that are not finite.
  if (std::isnan(value)) {
    appendLiteral(out_, R"("NaN")");
  } else if (std::isinf(value)) {
    out_.append(value > 0 ? R"("Infinity")" : R"("-Infinity")");
  } else {
    // nlohmann's to_chars requires a finite value, so the checks for NaN and infinity must come
    // first. It keeps a whole real recognisable: 2 is written as 2.0.
    char buffer[64];
    const char* end = nlohmann::detail::to_chars(buffer, buffer + sizeof buffer, value);
    out_.append(buffer, static_cast<std::size_t>(end - buffer));
  }
}

// Null and boolean literals include their closing brace and return at once. The other kinds break
// out of the switch to the shared brace at the end, so integer 5 becomes {"i":5}.
void TaggedJsonWriter::value(const Value& value, bool wire) {
  switch (value.kind()) {
    case Value::Kind::null: appendLiteral(out_, R"({"n":null})"); return;
    case Value::Kind::boolean:
      if (value.asBool()) appendLiteral(out_, R"({"b":true})");
      else appendLiteral(out_, R"({"b":false})");
      return;
    case Value::Kind::integer:
      appendLiteral(out_, R"({"i":)");
      integer(value.asInteger());
      break;
    case Value::Kind::real:
      appendLiteral(out_, R"({"d":)");
      real(value.asReal());
      break;
    case Value::Kind::timestamp:
      appendLiteral(out_, R"({"t":)");
      integer(value.asTimestamp().microsSinceEpoch());
      break;
    case Value::Kind::text:
      appendLiteral(out_, R"({"s":)");
      text(value.asText());
      break;
    case Value::Kind::array: {
      appendLiteral(out_, R"({"a":[)");
      bool first = true;
      for (const auto& element : value.asArray()) {
        if (!first) out_.push_back(',');
        first = false;
        this->value(element, wire);
      }
      out_.push_back(']');
      break;
    }
    case Value::Kind::map:
      appendLiteral(out_, R"({"m":)");
      map(value.asMap(), wire);
      break;
    // Operands are tagged values themselves: an increment by 1 gives
    // {"x":{"k":"increment","o":[{"i":1}]}}. The last of those braces is the shared one after the
    // switch.
    case Value::Kind::transform: {
      if (!wire) throw ArgumentError(kTransformStored);
      const auto& transform = value.asTransform();
      appendLiteral(out_, R"({"x":{"k":")");
      out_.append(transformWireName(transform.kind));
      appendLiteral(out_, R"(","o":[)");
      bool first = true;
      for (const auto& operand : transform.operands) {
        if (!first) out_.push_back(',');
        first = false;
        this->value(operand, true);
      }
      appendLiteral(out_, "]}");
      break;
    }
  }
  out_.push_back('}');
}

void TaggedJsonWriter::map(const ValueMap& map, bool wire) {
  out_.push_back('{');
  bool first = true;
  for (const auto& entry : map) {
    if (!first) out_.push_back(',');
    first = false;
    text(entry.key);
    out_.push_back(':');
    value(entry.value, wire);
  }
  out_.push_back('}');
}

}  // namespace quorvel::cloud

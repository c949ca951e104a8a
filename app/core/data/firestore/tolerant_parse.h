#pragma once

// Tolerant reading of stored documents. Any stored document may lack a field or hold one of the
// wrong kind: lists skip and report the documents (or entries) that do not read, one document
// reports its failure and passes it on (or gives none), an optional field is absent, read or
// unreadable, and required fields are read by strict readers that throw MissingFieldException.
// No reader converts between kinds: "12" is no number, 1 is no boolean. Reports go to the error
// reporter, not fatal; "what" names the kind of document in them.

#include "core/data/firestore/snapshots.h"
#include "core/data/firestore/value.h"
#include "core/errors/error_types.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <exception>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace quorvel::cloud {

// One stored document: its fields and its id.
struct DocumentEntry {
  ValueMap data;
  std::string id;
};

struct FieldAbsent {
  bool operator==(const FieldAbsent&) const = default;
};
template <class T>
struct FieldRead {
  T value;
  bool operator==(const FieldRead&) const = default;
};
struct FieldUnreadable {
  bool operator==(const FieldUnreadable&) const = default;
};
template <class T>
using OptionalField = std::variant<FieldAbsent, FieldRead<T>, FieldUnreadable>;

namespace tolerant_parse_detail {
// Converts to what `make` returns, so that emplace_back builds a parsed record in its place in
// the list rather than moving it there.
template <class Make>
struct BuiltInPlace {
  Make make;
  operator std::invoke_result_t<Make&>() { return make(); }  // NOLINT(google-explicit-constructor)
};
template <class Make>
BuiltInPlace(Make) -> BuiltInPlace<Make>;  // for compilers without deduction for aggregates
// Reports the error being handled (call only inside a catch block).
void reportCurrent(const std::string& context);
}  // namespace tolerant_parse_detail

// The entries whose parse(id, data) succeeds, in order; each failing one is skipped and reported
// as what + ": skipped malformed document " + id.
template <class Parse>
auto parseEach(const std::vector<DocumentEntry>& entries, Parse parse, std::string_view what) {
  using T = std::decay_t<std::invoke_result_t<Parse&, const std::string&, const ValueMap&>>;
  std::vector<T> parsed;
  parsed.reserve(entries.size());
  for (const auto& entry : entries) {
    try {
      parsed.push_back(parse(entry.id, entry.data));
    } catch (...) {
      tolerant_parse_detail::reportCurrent(std::string(what) + ": skipped malformed document " + entry.id);
    }
  }
  return parsed;
}

// parseEach over the snapshot's documents, in the snapshot's order.
// The documents are read in place, not copied first: a live list reads every document of its
// collection on every change.
template <class Parse>
auto parseSnapshotDocs(const QuerySnapshot& snapshot, Parse parse, std::string_view what) {
  using T = std::decay_t<std::invoke_result_t<Parse&, const std::string&, const ValueMap&>>;
  static const ValueMap kNoData;
  std::vector<T> parsed;
  parsed.reserve(snapshot.size());
  for (const auto& document : snapshot.documents()) {
    try {
      const ValueMap& data = document.data() ? *document.data() : kNoData;
      parsed.emplace_back(tolerant_parse_detail::BuiltInPlace{[&] { return parse(document.id(), data); }});
    } catch (...) {
      tolerant_parse_detail::reportCurrent(std::string(what) + ": skipped malformed document " + document.id());
    }
  }
  return parsed;
}

// The parse function's result; a failure is reported as what + ": unreadable document " + id
// and thrown again unchanged.
template <class Parse>
auto parseDoc(std::string_view documentId, Parse parse, std::string_view what) {
  try {
    return parse();
  } catch (...) {
    tolerant_parse_detail::reportCurrent(std::string(what) + ": unreadable document " + std::string(documentId));
    throw;
  }
}

// As parseDoc, but a failure gives none after its report.
template <class Parse>
auto parseDocOrNull(std::string_view documentId, Parse parse, std::string_view what)
    -> std::optional<std::decay_t<std::invoke_result_t<Parse&>>> {
  try {
    return parse();
  } catch (...) {
    tolerant_parse_detail::reportCurrent(std::string(what) + ": unreadable document " + std::string(documentId));
    return std::nullopt;
  }
}

// The entries of a stored list whose parse(entry, index) succeeds, in order; each failing one is
// skipped and reported as what + ": skipped malformed entry " + index.
template <class Parse>
auto parseListEntries(const ValueArray& list, Parse parse, std::string_view what) {
  using T = std::decay_t<std::invoke_result_t<Parse&, const Value&, int>>;
  std::vector<T> parsed;
  for (std::size_t index = 0; index < list.size(); ++index) {
    try {
      parsed.push_back(parse(list[index], static_cast<int>(index)));
    } catch (...) {
      tolerant_parse_detail::reportCurrent(std::string(what) + ": skipped malformed entry " + std::to_string(index));
    }
  }
  return parsed;
}

// Absent when the map lacks the key; else read through parse(map[key]), a stored null included.
// A throwing parse is reported as what + ": skipped unreadable field " + key.
template <class Parse>
auto parseOptionalField(const ValueMap& map, std::string_view key, Parse parse, std::string_view what)
    -> OptionalField<std::decay_t<std::invoke_result_t<Parse&, const Value&>>> {
  using T = std::decay_t<std::invoke_result_t<Parse&, const Value&>>;
  const Value* stored = map.find(key);
  if (!stored) return FieldAbsent{};
  try {
    return FieldRead<T>{parse(*stored)};
  } catch (...) {
    tolerant_parse_detail::reportCurrent(std::string(what) + ": skipped unreadable field " + std::string(key));
    return FieldUnreadable{};
  }
}

// Strict readers of required fields; each throws MissingFieldException(key) when the stored
// value does not qualify.
// A text holding something other than white space, unchanged (not trimmed).
std::string requiredString(const ValueMap& map, std::string_view key);
// Any number, whole or fractional.
double requiredNumber(const ValueMap& map, std::string_view key);
// Any finite number within the whole-number range, truncated toward zero.
std::int64_t requiredInt(const ValueMap& map, std::string_view key);
bool requiredBool(const ValueMap& map, std::string_view key);
// The stored "createdAt" timestamp as this machine's local date and time.
QDateTime requiredTimestamp(const ValueMap& map);

// The first of `values` whose name equals the stored text, case-sensitively.
template <class E>
E requiredEnum(const ValueMap& map, std::string_view key, std::initializer_list<std::pair<std::string_view, E>> values) {
  const Value* stored = map.find(key);
  if (const std::string* text = stored ? stored->textOrNull() : nullptr)
    for (const auto& [name, value] : values)
      if (name == *text) return value;
  throw MissingFieldException(std::string(key));
}

}  // namespace quorvel::cloud

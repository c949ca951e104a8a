#pragma once

// Tagged values (see value_json.h) written straight to JSON text, without building a JSON tree
// first: the same bytes as nlohmann's compact dump of the tree gives (keys in written order, no
// spaces, UTF-8 passed through, only quotes, backslashes and control characters escaped, reals
// through nlohmann's own number formatting). A text that is not valid UTF-8 fails as that dump
// fails, with nlohmann's type_error 316; whatever was appended before a failure is for the
// caller to drop.
//
// Two forms: stored values refuse field transforms (ArgumentError); the wire form, which writes
// carry, tags them "x": {"k": <kind name>, "o": [<operands>]}.

#include "core/data/firestore/value.h"
#include "core/data/firestore/write_operation.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvel::cloud {

// The names the wire gives transforms and write kinds.
const char* transformWireName(FieldTransform::Kind kind);
const char* writeKindWireName(WriteOperation::Kind kind);

class TaggedJsonWriter {
 public:
  explicit TaggedJsonWriter(std::string& out) : out_(out) {}

  // {"key": <tagged value>, ...} as stored. A transform anywhere in it is an ArgumentError, and
  // wins over a text that is not UTF-8, as it did when a tree was built before its dump.
  void storedMap(const ValueMap& map);
  // [{"kind": ..., "path": ..., "data": {"key": <tagged value>, ...}}, ...] with transforms tagged "x".
  void writes(const WriteList& writes);

  void text(std::string_view text);
  void integer(std::int64_t value);
  void raw(std::string_view punctuation) { out_.append(punctuation); }

 private:
  void value(const Value& value, bool wire);
  void map(const ValueMap& map, bool wire);
  void real(double value);

  std::string& out_;
};

}  // namespace quorvel::cloud

#pragma once

#include "core/errors/exceptions.h"

#include <nlohmann/json.hpp>

#include <string>

namespace quorvel {

// A stored record that does not read back: the message names the key, the source is the
// offending stored value (kept for diagnosis; never part of the message, which gets logged).
class StoredFormatException : public FormatException {
 public:
  StoredFormatException(const std::string& message, nlohmann::ordered_json source)
      : FormatException(message), source_(std::move(source)) {}
  const nlohmann::ordered_json& source() const { return source_; }

 private:
  nlohmann::ordered_json source_;
};

// A stored value of the wrong kind where no stored-field reader applies (a number where an
// optional text belongs, a line that is not a map). The sales file treats it like a format error.
class StoredTypeException : public StoredFormatException {
 public:
  using StoredFormatException::StoredFormatException;
};

}  // namespace quorvel

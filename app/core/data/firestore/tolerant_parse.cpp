/*
 * Reads required fields strictly: each reader looks up a key, checks the stored kind and throws
 * MissingFieldException with that key, whether the field is absent or of the wrong kind.
 * reportCurrent serves the header's templates, passing the exception they have caught to the error
 * reporter.
 */
#include "core/data/firestore/tolerant_parse.h"

#include "core/reporting/error_reporter.h"

#include <cmath>

namespace quorvel::cloud {

namespace tolerant_parse_detail {
void reportCurrent(const std::string& context) {
  ErrorReporter::report(std::current_exception(), QString(), QString::fromStdString(context));
}
}  // namespace tolerant_parse_detail

namespace {

// The result refers into the map, so it must not outlive it.
const Value& numberAt(const ValueMap& map, std::string_view key) {
  const Value* stored = map.find(key);
  if (!stored || !stored->isNumber()) throw MissingFieldException(std::string(key));
  return *stored;
}

}  // namespace

std::string requiredString(const ValueMap& map, std::string_view key) {
  const Value* stored = map.find(key);
  const std::string* text = stored ? stored->textOrNull() : nullptr;
  if (!text) throw MissingFieldException(std::string(key));
  // Judged as Unicode text, so a no-break or other wide space counts as blank too.
  if (QString::fromStdString(*text).trimmed().isEmpty()) throw MissingFieldException(std::string(key));
  // Blankness is judged on a trimmed copy; the caller gets the stored text with its outer spaces.
  return *text;
}

double requiredNumber(const ValueMap& map, std::string_view key) { return numberAt(map, key).asNumber(); }

std::int64_t requiredInt(const ValueMap& map, std::string_view key) {
  const Value& stored = numberAt(map, key);
  if (stored.isInteger()) return stored.asInteger();
  // 3.9 gives 3 and -3.9 gives -3. The upper bound, 2^63, is itself one too large for int64, hence
  // >=, while -2^63 still fits.
  const double truncated = std::trunc(stored.asReal());
  // Not finite, or beyond what a whole number holds: the read fails like any other.
  if (!std::isfinite(truncated) || truncated < -9223372036854775808.0 || truncated >= 9223372036854775808.0)
    throw MissingFieldException(std::string(key));
  return static_cast<std::int64_t>(truncated);
}

bool requiredBool(const ValueMap& map, std::string_view key) {
  const Value* stored = map.find(key);
  if (!stored || !stored->isBool()) throw MissingFieldException(std::string(key));
  return stored->asBool();
}

QDateTime requiredTimestamp(const ValueMap& map) {
  const Value* stored = map.find("createdAt");
  if (!stored || !stored->isTimestamp()) throw MissingFieldException("createdAt");
  return stored->asTimestamp().toLocalDateTime();
}

}  // namespace quorvel::cloud

#pragma once

// Values stored in cloud documents. Null is a value of its own (a field can hold null, which is
// not the same as the field being absent); whole numbers and reals stay apart; a timestamp is
// its own kind; map keys keep the order they were written in. Write data may also hold field
// transforms, which the server resolves when it applies the write.

#include "core/platform/instant.h"

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace quorvel::cloud {

class Value;
struct MapEntry;

using ValueArray = std::vector<Value>;

// A map of field names to values that keeps insertion order; setting an existing key replaces
// its value in place.
class ValueMap {
 public:
  // Special members defined below MapEntry, which is complete only after Value (holding a ValueMap).
  ValueMap();
  ValueMap(std::initializer_list<MapEntry> entries);
  ValueMap(const ValueMap& other);
  ValueMap(ValueMap&& other) noexcept;
  ValueMap& operator=(const ValueMap& other);
  ValueMap& operator=(ValueMap&& other) noexcept;
  ~ValueMap();

  bool empty() const;
  std::size_t size() const;
  bool contains(std::string_view key) const;
  const Value* find(std::string_view key) const;
  Value* find(std::string_view key);
  const Value& at(std::string_view key) const;  // throws ArgumentError when absent
  void set(std::string key, Value value);
  bool erase(std::string_view key);
  ValueMap with(std::string key, Value value) const;

  const std::vector<MapEntry>& entries() const { return entries_; }
  std::vector<MapEntry>::const_iterator begin() const;
  std::vector<MapEntry>::const_iterator end() const;

  bool operator==(const ValueMap& other) const;  // same keys in the same order, equal values

 private:
  std::vector<MapEntry> entries_;
};

// A change the server makes to a field when it applies a write.
struct FieldTransform {
  enum class Kind { serverTimestamp, increment, arrayUnion, arrayRemove };
  Kind kind = Kind::serverTimestamp;
  // increment: the operand (whole or real); arrayUnion / arrayRemove: the elements.
  std::vector<Value> operands;
  bool operator==(const FieldTransform& other) const;
};

struct Null {
  bool operator==(const Null&) const = default;
};

class Value {
 public:
  enum class Kind { null, boolean, integer, real, timestamp, text, array, map, transform };

  Value() : data_(Null{}) {}
  Value(std::nullptr_t) : data_(Null{}) {}
  Value(bool value) : data_(value) {}
  template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>)
  Value(T value) : data_(static_cast<std::int64_t>(value)) {}
  Value(double value) : data_(value) {}
  Value(Instant value) : data_(value) {}
  Value(const char* value) : data_(std::string(value)) {}
  Value(std::string value) : data_(std::move(value)) {}
  Value(std::string_view value) : data_(std::string(value)) {}
  Value(ValueArray value) : data_(std::move(value)) {}
  Value(ValueMap value) : data_(std::move(value)) {}
  Value(FieldTransform value) : data_(std::move(value)) {}

  Kind kind() const { return Kind(data_.index()); }
  bool isNull() const { return kind() == Kind::null; }
  bool isBool() const { return kind() == Kind::boolean; }
  bool isInteger() const { return kind() == Kind::integer; }
  bool isReal() const { return kind() == Kind::real; }
  bool isNumber() const { return isInteger() || isReal(); }
  bool isTimestamp() const { return kind() == Kind::timestamp; }
  bool isText() const { return kind() == Kind::text; }
  bool isArray() const { return kind() == Kind::array; }
  bool isMap() const { return kind() == Kind::map; }
  bool isTransform() const { return kind() == Kind::transform; }

  // Checked accessors: each throws ArgumentError when the value is of another kind.
  bool asBool() const;
  std::int64_t asInteger() const;
  double asReal() const;
  double asNumber() const;  // a whole number or a real, as a real
  Instant asTimestamp() const;
  const std::string& asText() const;
  const ValueArray& asArray() const;
  const ValueMap& asMap() const;
  const FieldTransform& asTransform() const;

  // Unchecked-kind probes for tolerant readers.
  const std::string* textOrNull() const { return std::get_if<std::string>(&data_); }
  const ValueMap* mapOrNull() const { return std::get_if<ValueMap>(&data_); }
  const ValueArray* arrayOrNull() const { return std::get_if<ValueArray>(&data_); }

  // A short description for messages ("null", "true", "12", "\"text\"", "a map", ...).
  std::string describe() const;

  // Same kind and same value; a whole 1 and a real 1.0 are not equal here (stored values keep
  // their kind), but queries compare numbers by value (see queryEquals).
  bool operator==(const Value& other) const;

 private:
  std::variant<Null, bool, std::int64_t, double, Instant, std::string, ValueArray, ValueMap, FieldTransform> data_;
};

struct MapEntry {
  std::string key;
  Value value;
  bool operator==(const MapEntry& other) const = default;
};

inline ValueMap::ValueMap() = default;
inline ValueMap::ValueMap(const ValueMap& other) = default;
inline ValueMap::ValueMap(ValueMap&& other) noexcept = default;
inline ValueMap& ValueMap::operator=(const ValueMap& other) = default;
inline ValueMap& ValueMap::operator=(ValueMap&& other) noexcept = default;
inline ValueMap::~ValueMap() = default;

// Equality as the server's queries see it: numbers compare by value across whole and real.
bool queryEquals(const Value& a, const Value& b);
// Ordering as the server's queries see it: by kind (null, bool, number, timestamp, text, array,
// map), then by value. Returns <0, 0 or >0.
int queryCompare(const Value& a, const Value& b);

// Field transforms for write data.
namespace FieldValue {
Value serverTimestamp();
Value increment(std::int64_t by);
Value increment(double by);
Value arrayUnion(ValueArray elements);
Value arrayRemove(ValueArray elements);
}  // namespace FieldValue

// Whether the value (or anything nested in it) is a field transform.
bool holdsTransform(const Value& value);

}  // namespace quorvel::cloud

/*
 * Implements the document value type, its insertion-ordered map and two ways of comparing. The ==
 * operators keep whole numbers apart from reals and heed key order, while queryEquals and
 * queryCompare take numbers by value and ignore the order in which map keys were written. Checked
 * accessors read the variant and end in wrongKind on a mismatch, which words its message through
 * describe. The query comparisons and holdsTransform recurse through arrays and maps.
 */
#include "core/data/firestore/value.h"

#include "core/errors/exceptions.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace quorvel::cloud {
namespace {

// Being noreturn lets the accessors end with this call and no return statement. describe calls
// just the accessor that fits the value's kind, so it does not lead back here.
[[noreturn]] void wrongKind(const Value& value, const char* wanted) {
  throw ArgumentError(std::string("expected ") + wanted + ", got " + value.describe());
}

// Rank of each kind in the server's ordering of mixed values.
int kindRank(const Value& value) {
  switch (value.kind()) {
    case Value::Kind::null: return 0;
    case Value::Kind::boolean: return 1;
    case Value::Kind::integer:
    // Whole numbers and reals share a rank so that a mixed pair is ordered by value in
    // compareNumbers.
    case Value::Kind::real: return 2;
    case Value::Kind::timestamp: return 3;
    case Value::Kind::text: return 4;
    case Value::Kind::array: return 5;
    case Value::Kind::map: return 6;
    case Value::Kind::transform: return 7;
  }
  return 7;
}

int compareNumbers(const Value& a, const Value& b) {
  // Two whole numbers are compared as integers because a double cannot tell all of them apart
  // above 2^53: 9007199254740993 would equal 9007199254740992.
  if (a.isInteger() && b.isInteger()) {
    const auto x = a.asInteger(), y = b.asInteger();
    return x < y ? -1 : x > y ? 1 : 0;
  }
  const double x = a.asNumber(), y = b.asNumber();
  // NaN sorts before every other number, as the server orders them.
  if (std::isnan(x) || std::isnan(y)) return std::isnan(x) == std::isnan(y) ? 0 : std::isnan(x) ? -1 : 1;
  return x < y ? -1 : x > y ? 1 : 0;
}

}  // namespace

ValueMap::ValueMap(std::initializer_list<MapEntry> entries) {
  // Going through set keeps keys unique: entries a=1, b=2, a=3 give a=3, b=2.
  for (const auto& entry : entries) set(entry.key, entry.value);
}

bool ValueMap::empty() const { return entries_.empty(); }
std::size_t ValueMap::size() const { return entries_.size(); }
bool ValueMap::contains(std::string_view key) const { return find(key) != nullptr; }

// A linear scan. The pointer leads into entries_, so adding a new key or erasing one can
// invalidate it.
const Value* ValueMap::find(std::string_view key) const {
  for (const auto& entry : entries_)
    if (entry.key == key) return &entry.value;
  return nullptr;
}

Value* ValueMap::find(std::string_view key) {
  for (auto& entry : entries_)
    if (entry.key == key) return &entry.value;
  return nullptr;
}

const Value& ValueMap::at(std::string_view key) const {
  if (const Value* value = find(key)) return *value;
  throw ArgumentError("no field " + std::string(key));
}

void ValueMap::set(std::string key, Value value) {
  // Looking for the key first keeps keys unique, which the map comparison in queryEquals relies
  // on.
  if (Value* existing = find(key)) {
    *existing = std::move(value);
    return;
  }
  entries_.push_back(MapEntry{std::move(key), std::move(value)});
}

// Later entries move up and keep their order; the result tells whether the key was there.
bool ValueMap::erase(std::string_view key) {
  const auto it = std::find_if(entries_.begin(), entries_.end(), [&](const MapEntry& e) { return e.key == key; });
  if (it == entries_.end()) return false;
  entries_.erase(it);
  return true;
}

ValueMap ValueMap::with(std::string key, Value value) const {
  ValueMap copy = *this;
  copy.set(std::move(key), std::move(value));
  return copy;
}

std::vector<MapEntry>::const_iterator ValueMap::begin() const { return entries_.begin(); }
std::vector<MapEntry>::const_iterator ValueMap::end() const { return entries_.end(); }

bool ValueMap::operator==(const ValueMap& other) const { return entries_ == other.entries_; }

bool FieldTransform::operator==(const FieldTransform& other) const {
  return kind == other.kind && operands == other.operands;
}

bool Value::asBool() const {
  if (const auto* v = std::get_if<bool>(&data_)) return *v;
  wrongKind(*this, "a boolean");
}
// Does not convert: even a real 2.0 is refused. asNumber is the accessor that takes both kinds.
std::int64_t Value::asInteger() const {
  if (const auto* v = std::get_if<std::int64_t>(&data_)) return *v;
  wrongKind(*this, "a whole number");
}
double Value::asReal() const {
  if (const auto* v = std::get_if<double>(&data_)) return *v;
  wrongKind(*this, "a real number");
}
double Value::asNumber() const {
  if (const auto* v = std::get_if<double>(&data_)) return *v;
  if (const auto* v = std::get_if<std::int64_t>(&data_)) return double(*v);
  wrongKind(*this, "a number");
}
Instant Value::asTimestamp() const {
  if (const auto* v = std::get_if<Instant>(&data_)) return *v;
  wrongKind(*this, "a timestamp");
}
// Returns a reference into this value, valid only while the value lives and is not assigned to.
const std::string& Value::asText() const {
  if (const auto* v = std::get_if<std::string>(&data_)) return *v;
  wrongKind(*this, "a text");
}
const ValueArray& Value::asArray() const {
  if (const auto* v = std::get_if<ValueArray>(&data_)) return *v;
  wrongKind(*this, "an array");
}
const ValueMap& Value::asMap() const {
  if (const auto* v = std::get_if<ValueMap>(&data_)) return *v;
  wrongKind(*this, "a map");
}
const FieldTransform& Value::asTransform() const {
  if (const auto* v = std::get_if<FieldTransform>(&data_)) return *v;
  wrongKind(*this, "a field transform");
}

std::string Value::describe() const {
  switch (kind()) {
    case Kind::null: return "null";
    case Kind::boolean: return asBool() ? "true" : "false";
    case Kind::integer: return std::to_string(asInteger());
    case Kind::real: {
      std::ostringstream out;
      // 17 significant digits tell any two doubles apart, at the price of 0.1 showing as
      // 0.10000000000000001.
      out.precision(17);
      out << asReal();
      std::string text = out.str();
      // Keeps a real recognisable in messages: 12.0 prints as "12" and becomes "12.0". Texts such
      // as "1e+20", "inf" and "nan" already contain one of the listed characters and stay as they
      // are.
      if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
      return text;
    }
    case Kind::timestamp: return "timestamp " + asTimestamp().toLedgerText();
    case Kind::text: return "\"" + asText() + "\"";
    case Kind::array: return "an array";
    case Kind::map: return "a map";
    case Kind::transform: return "a field transform";
  }
  return "?";
}

bool Value::operator==(const Value& other) const { return data_ == other.data_; }

bool queryEquals(const Value& a, const Value& b) {
  // compareNumbers returns 0 for two NaNs so that sorting is consistent; the extra test makes NaN
  // equal to nothing here, itself included. Testing a is enough, since a result of 0 means both or
  // neither are NaN.
  if (a.isNumber() && b.isNumber()) return compareNumbers(a, b) == 0 && !std::isnan(a.asNumber());
  if (a.isArray() && b.isArray()) {
    const auto &x = a.asArray(), &y = b.asArray();
    if (x.size() != y.size()) return false;
    for (std::size_t i = 0; i < x.size(); ++i)
      if (!queryEquals(x[i], y[i])) return false;
    return true;
  }
  if (a.isMap() && b.isMap()) {
    const auto &x = a.asMap(), &y = b.asMap();
    if (x.size() != y.size()) return false;
    // With equal sizes and unique keys, finding each key of x in y proves that the key sets match,
    // whatever their order.
    for (const auto& entry : x) {
      const Value* other = y.find(entry.key);
      if (!other || !queryEquals(entry.value, *other)) return false;
    }
    return true;
  }
  return a == b;
}

int queryCompare(const Value& a, const Value& b) {
  const int ra = kindRank(a), rb = kindRank(b);
  // The text "5" (rank 4) sorts after the number 100 (rank 2). Past this line both values have the
  // same kind, or are both numbers, so the accessors called on b do not throw.
  if (ra != rb) return ra < rb ? -1 : 1;
  switch (a.kind()) {
    case Value::Kind::null: return 0;
    case Value::Kind::boolean: return int(a.asBool()) - int(b.asBool());
    case Value::Kind::integer:
    case Value::Kind::real: return compareNumbers(a, b);
    case Value::Kind::timestamp: {
      const auto x = a.asTimestamp(), y = b.asTimestamp();
      return x < y ? -1 : x > y ? 1 : 0;
    }
    case Value::Kind::text: {
      // Compares by bytes without regard to language, so "Z" sorts before "a".
      const int c = a.asText().compare(b.asText());
      return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    case Value::Kind::array: {
      const auto &x = a.asArray(), &y = b.asArray();
      // The first unequal pair decides; if there is none, the shorter array comes first. So [1, 2]
      // sorts before [1, 2, 0], but [1, 3] after it.
      for (std::size_t i = 0; i < x.size() && i < y.size(); ++i)
        if (const int c = queryCompare(x[i], y[i])) return c;
      return x.size() < y.size() ? -1 : x.size() > y.size() ? 1 : 0;
    }
    case Value::Kind::map: {
      // Maps order by their keys in sorted order, then the values.
      auto sorted = [](const ValueMap& m) {
        // Sorting pointers leaves the maps untouched and copies no values; they stay valid because
        // asMap returns references into a and b.
        std::vector<const MapEntry*> entries;
        for (const auto& e : m) entries.push_back(&e);
        std::sort(entries.begin(), entries.end(), [](auto* l, auto* r) { return l->key < r->key; });
        return entries;
      };
      const auto x = sorted(a.asMap()), y = sorted(b.asMap());
      // For {b: 1, a: 2} against {a: 2, c: 0}, the a entries tie, then key b sorts before c and
      // the result is -1.
      for (std::size_t i = 0; i < x.size() && i < y.size(); ++i) {
        if (const int c = x[i]->key.compare(y[i]->key)) return c < 0 ? -1 : 1;
        if (const int c = queryCompare(x[i]->value, y[i]->value)) return c;
      }
      return x.size() < y.size() ? -1 : x.size() > y.size() ? 1 : 0;
    }
    // Any two transforms tie, whatever their kind or operands.
    case Value::Kind::transform: return 0;
  }
  return 0;
}

namespace FieldValue {
Value serverTimestamp() { return FieldTransform{FieldTransform::Kind::serverTimestamp, {}}; }
// The overload fixes the operand's kind: a whole operand stays whole and a real one stays real.
Value increment(std::int64_t by) { return FieldTransform{FieldTransform::Kind::increment, {Value(by)}}; }
Value increment(double by) { return FieldTransform{FieldTransform::Kind::increment, {Value(by)}}; }
Value arrayUnion(ValueArray elements) { return FieldTransform{FieldTransform::Kind::arrayUnion, std::move(elements)}; }
Value arrayRemove(ValueArray elements) { return FieldTransform{FieldTransform::Kind::arrayRemove, std::move(elements)}; }
}  // namespace FieldValue

bool holdsTransform(const Value& value) {
  // A transform answers at once, so its operands are not searched. Empty maps and arrays hold
  // none.
  if (value.isTransform()) return true;
  if (const auto* map = value.mapOrNull())
    return std::any_of(map->begin(), map->end(), [](const MapEntry& e) { return holdsTransform(e.value); });
  if (const auto* array = value.arrayOrNull())
    return std::any_of(array->begin(), array->end(), [](const Value& v) { return holdsTransform(v); });
  return false;
}

}  // namespace quorvel::cloud

/*
 * Converts the cloud's values, paths, queries and writes to JSON and back. Values are handled by
 * recursion: encodeWireValue and encodeWireMap call each other down the tree, and decodeWireValue,
 * decodeWireMap and decodeTransform mirror them, so nested content comes back through the same tag
 * checks. The query, write and version functions build on these and on decodePath. No state is
 * kept between calls. A decoder throws at the first mismatch, so its caller gets a whole result or
 * none.
 */
#include "core/data/remote/wire_codec.h"

#include "core/data/firestore/tagged_json_writer.h"
#include "core/data/firestore/value_json.h"
#include "core/errors/error_types.h"

namespace quorvel::cloudserver {
namespace {

using cloud::FieldTransform;
using cloud::Value;
using cloud::ValueArray;
using cloud::ValueMap;

// The reference points into `object`, which must outlive it. find() yields end() for JSON that is
// not an object, so that case also ends as a missing key.
const Json& member(const Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end()) throw FormatException(std::string("missing \"") + key + "\"");
  return *it;
}

// Returns a reference into `json` rather than a copy, so the result lasts only as long as that
// JSON does.
const std::string& text(const Json& json, const char* what) {
  if (!json.is_string()) throw FormatException(std::string(what) + ": not a text");
  return json.get_ref<const std::string&>();
}

// Refuses surplus keys but does not notice absent ones; callers pair it with member() for the keys
// they require, and leave an optional one, such as a query's "limit", to their own find().
void onlyKeys(const Json& object, std::initializer_list<const char*> keys, const char* what) {
  if (!object.is_object()) throw FormatException(std::string(what) + ": not an object");
  for (const auto& [key, value] : object.items()) {
    bool known = false;
    for (const char* allowed : keys) known = known || key == allowed;
    if (!known) throw FormatException(std::string(what) + ": unexpected \"" + key + "\"");
  }
}

FieldTransform decodeTransform(const Json& json) {
  onlyKeys(json, {"k", "o"}, "transform");
  const std::string& name = text(member(json, "k"), "transform kind");
  const Json& operands = member(json, "o");
  // Iterating a JSON object walks its values and iterating null does nothing, so without this
  // check either could pass as an operand list.
  if (!operands.is_array()) throw FormatException("transform operands: not a list");
  FieldTransform transform;
  if (name == "serverTimestamp") transform.kind = FieldTransform::Kind::serverTimestamp;
  else if (name == "increment") transform.kind = FieldTransform::Kind::increment;
  else if (name == "arrayUnion") transform.kind = FieldTransform::Kind::arrayUnion;
  else if (name == "arrayRemove") transform.kind = FieldTransform::Kind::arrayRemove;
  else throw FormatException("unknown transform " + name);
  for (const auto& operand : operands) transform.operands.push_back(decodeWireValue(operand));
  // serverTimestamp takes no operands and increment exactly one number, so an increment with [] or
  // with two numbers is refused; the array transforms take a list of whatever length.
  const bool fits = transform.kind == FieldTransform::Kind::serverTimestamp ? transform.operands.empty()
                    : transform.kind == FieldTransform::Kind::increment
                        ? transform.operands.size() == 1 && transform.operands[0].isNumber()
                        : true;
  if (!fits)
    throw FormatException(std::string("transform ") + cloud::transformWireName(transform.kind) + ": wrong operands");
  return transform;
}

}  // namespace

// Containers and transforms are encoded here so that their children come back through this
// function; the remaining kinds are leaves and go to the stored-value encoding.
Json encodeWireValue(const Value& value) {
  switch (value.kind()) {
    case Value::Kind::array: {
      Json elements = Json::array();
      for (const auto& element : value.asArray()) elements.push_back(encodeWireValue(element));
      // nlohmann reads a braced list of pairs that start with a string as an object, so this is
      // {"a": [...]} and not a nested list.
      return Json{{"a", std::move(elements)}};
    }
    case Value::Kind::map: return Json{{"m", encodeWireMap(value.asMap())}};
    case Value::Kind::transform: {
      const auto& transform = value.asTransform();
      Json operands = Json::array();
      for (const auto& operand : transform.operands) operands.push_back(encodeWireValue(operand));
      return Json{{"x", Json{{"k", cloud::transformWireName(transform.kind)}, {"o", std::move(operands)}}}};
    }
    default: return cloud::encodeValue(value);
  }
}

Value decodeWireValue(const Json& json) {
  // The single key is the tag that names the type, so {} has no type and {"a": [], "m": {}} has
  // two; both are refused. It also makes begin() below valid.
  if (!json.is_object() || json.size() != 1) throw FormatException("value: not a tagged value");
  const auto first = json.begin();
  if (first.key() == "a") {
    if (!first.value().is_array()) throw FormatException("value: a list must hold a list");
    ValueArray elements;
    elements.reserve(first.value().size());
    for (const auto& element : first.value()) elements.push_back(decodeWireValue(element));
    return Value(std::move(elements));
  }
  if (first.key() == "m") return Value(decodeWireMap(first.value()));
  if (first.key() == "x") return Value(decodeTransform(first.value()));
  // Tags other than "a", "m" and "x" are left to the stored-value decoder, which gets the whole
  // object because it needs the tag too.
  return cloud::decodeValue(json);
}

Json encodeWireMap(const ValueMap& map) {
  // Json is ordered_json, which keeps keys in insertion order; a plain nlohmann::json would sort
  // them and lose the map's order.
  Json object = Json::object();
  for (const auto& entry : map) object[entry.key] = encodeWireValue(entry.value);
  return object;
}

ValueMap decodeWireMap(const Json& json) {
  if (!json.is_object()) throw FormatException("map: not an object");
  ValueMap map;
  for (const auto& [key, value] : json.items()) map.set(key, decodeWireValue(value));
  return map;
}

// The text check stands outside the try. What parse() refuses with a CloudException is rethrown as
// a FormatException, so callers have one error type to handle for a bad path.
cloud::ResourcePath decodePath(const Json& json) {
  const std::string& slashPath = text(json, "path");
  try {
    auto path = cloud::ResourcePath::parse(slashPath);
    if (path.empty()) throw FormatException("path: empty");
    return path;
  } catch (const CloudException& error) {
    throw FormatException(std::string("path: ") + error.what());
  }
}

Json encodeFoundDocuments(const std::vector<std::pair<cloud::ResourcePath, cloud::ValueMap>>& found) {
  Json documents = Json::array();
  for (const auto& [path, data] : found)
    documents.push_back(Json{{"path", path.toString()}, {"data", encodeWireMap(data)}});
  return documents;
}

Json encodeDocumentData(const std::optional<cloud::ValueMap>& data) {
  // A document that exists without fields becomes {}, which keeps it distinct from the null of a
  // missing one.
  return data ? encodeWireMap(*data) : Json(nullptr);
}

Json encodeQuery(const cloud::QuerySpec& spec) {
  Json filters = Json::array();
  for (const auto& filter : spec.filters) {
    // The last branch catches whatever is neither equal nor arrayContains, so a new Op would go
    // out as ">" until it is given a branch here and in decodeQuery.
    const char* op = filter.op == cloud::QueryFilter::Op::equal           ? "=="
                     : filter.op == cloud::QueryFilter::Op::arrayContains ? "array-contains"
                                                                          : ">";
    filters.push_back(Json{{"field", filter.field}, {"op", op}, {"value", encodeWireValue(filter.value)}});
  }
  Json order = Json::array();
  for (const auto& by : spec.orderBy) order.push_back(Json{{"field", by.field}, {"descending", by.descending}});
  Json json{{"collection", spec.collection.toString()}, {"filters", std::move(filters)}, {"orderBy", std::move(order)}};
  // An unset limit leaves the key out instead of writing null, which decodeQuery would refuse as
  // not a number.
  if (spec.limit) json["limit"] = *spec.limit;
  return json;
}

cloud::QuerySpec decodeQuery(const Json& json) {
  onlyKeys(json, {"collection", "filters", "orderBy", "limit"}, "query");
  cloud::QuerySpec spec;
  spec.collection = decodePath(member(json, "collection"));
  if (!spec.collection.isCollection()) throw FormatException("query: not a collection");
  // Both lists are required even when empty, which encodeQuery meets by writing [] for them; only
  // "limit" may be absent.
  const Json& filters = member(json, "filters");
  const Json& order = member(json, "orderBy");
  if (!filters.is_array() || !order.is_array()) throw FormatException("query: filters and order must be lists");
  for (const auto& filter : filters) {
    onlyKeys(filter, {"field", "op", "value"}, "filter");
    cloud::QueryFilter decoded;
    decoded.field = text(member(filter, "field"), "filter field");
    const std::string& op = text(member(filter, "op"), "filter op");
    if (op == "==") decoded.op = cloud::QueryFilter::Op::equal;
    else if (op == "array-contains") decoded.op = cloud::QueryFilter::Op::arrayContains;
    else if (op == ">") decoded.op = cloud::QueryFilter::Op::greaterThan;
    else throw FormatException("filter: unknown op " + op);
    decoded.value = decodeWireValue(member(filter, "value"));
    // decodeWireValue accepts "x" because writes need it, so a filter has to turn transforms away
    // itself.
    if (cloud::holdsTransform(decoded.value)) throw FormatException("filter: a transform is not a value");
    spec.filters.push_back(std::move(decoded));
  }
  for (const auto& by : order) {
    onlyKeys(by, {"field", "descending"}, "order");
    const Json& descending = member(by, "descending");
    if (!descending.is_boolean()) throw FormatException("order: descending must be true or false");
    spec.orderBy.push_back({text(member(by, "field"), "order field"), descending.get<bool>()});
  }
  if (const auto limit = json.find("limit"); limit != json.end()) {
    // The parser stores 25 as unsigned, -1 as signed and 2.5 as a float, so this one test refuses
    // negative and fractional limits before the conversion to size_t.
    if (!limit->is_number_unsigned()) throw FormatException("query: limit must be a whole number");
    spec.limit = limit->get<std::size_t>();
  }
  return spec;
}

// Builds the list as a JSON tree in the shape decodeWrites reads; encodeCommitArgs produces its
// text directly instead. A change to a write's keys has to reach all three.
Json encodeWrites(const cloud::WriteList& writes) {
  Json list = Json::array();
  for (const auto& write : writes) {
    list.push_back(Json{{"kind", cloud::writeKindWireName(write.kind)},
                        {"path", write.path.toString()},
                        {"data", encodeWireMap(write.data)}});
  }
  return list;
}

// List order is kept in both directions. "data" is required for each kind, remove included, so a
// sender with nothing to store still passes {}.
cloud::WriteList decodeWrites(const Json& json) {
  if (!json.is_array()) throw FormatException("writes: not a list");
  cloud::WriteList writes;
  writes.reserve(json.size());
  for (const auto& write : json) {
    onlyKeys(write, {"kind", "path", "data"}, "write");
    cloud::WriteOperation decoded;
    const std::string& kind = text(member(write, "kind"), "write kind");
    if (kind == "set") decoded.kind = cloud::WriteOperation::Kind::set;
    else if (kind == "merge") decoded.kind = cloud::WriteOperation::Kind::merge;
    else if (kind == "update") decoded.kind = cloud::WriteOperation::Kind::update;
    else if (kind == "remove") decoded.kind = cloud::WriteOperation::Kind::remove;
    else throw FormatException("write: unknown kind " + kind);
    decoded.path = decodePath(member(write, "path"));
    // decodePath accepts collection paths as well, so the document check is made here, as
    // decodeQuery makes the opposite one.
    if (!decoded.path.isDocument()) throw FormatException("write: not a document path");
    decoded.data = decodeWireMap(member(write, "data"));
    writes.push_back(std::move(decoded));
  }
  return writes;
}

// Appends the pieces to one string in order, so each raw() must leave valid JSON for the next.
// With versions 3 and 5 for orders/1 and orders/2 the end reads
// ,"expected":{"orders/1":3,"orders/2":5}} and with no versions just }.
std::string encodeCommitArgs(const cloud::WriteList& writes,
                             const std::map<cloud::ResourcePath, std::int64_t>& expectedVersions) {
  std::string text;
  text.reserve(256);  // a write of most documents fits, so its text is not copied as it grows
  cloud::TaggedJsonWriter writer(text);
  writer.raw(R"({"writes":)");
  writer.writes(writes);
  if (!expectedVersions.empty()) {
    writer.raw(R"(,"expected":{)");
    bool first = true;
    for (const auto& [path, version] : expectedVersions) {
      // The comma goes before each entry but the first, since JSON allows none after the last.
      if (!first) writer.raw(",");
      first = false;
      writer.text(path.toString());
      writer.raw(":");
      writer.integer(version);
    }
    writer.raw("}");
  }
  writer.raw("}");
  return text;
}

std::map<cloud::ResourcePath, std::int64_t> decodeVersions(const Json& json) {
  if (!json.is_object()) throw FormatException("versions: not an object");
  std::map<cloud::ResourcePath, std::int64_t> versions;
  for (const auto& [key, version] : json.items()) {
    if (!version.is_number_integer()) throw FormatException("versions: not a whole number");
    // The key is wrapped as a JSON string so that it passes the same checks as a path sent as a
    // value.
    const auto path = decodePath(Json(key));
    if (!path.isDocument()) throw FormatException("versions: not a document path");
    versions[path] = version.get<std::int64_t>();
  }
  return versions;
}

}  // namespace quorvel::cloudserver

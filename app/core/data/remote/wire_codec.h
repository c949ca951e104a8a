#pragma once

// The cloud's values, queries and writes as the JSON that crosses the network. Stored values
// keep their tags (null apart from absent, whole numbers apart from reals, timestamps, key
// order); writes may also carry field transforms, tagged "x". Decoding faces the network: any
// shape it does not expect is a FormatException, never a guess.

#include "core/data/firestore/query_spec.h"
#include "core/data/firestore/value.h"
#include "core/data/firestore/write_operation.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quorvel::cloudserver {

using Json = nlohmann::ordered_json;

Json encodeWireValue(const cloud::Value& value);
cloud::Value decodeWireValue(const Json& json);
Json encodeWireMap(const cloud::ValueMap& map);
cloud::ValueMap decodeWireMap(const Json& json);

// A query's documents ([{"path", "data"}, ...]) and one document's data (null: missing), as
// answers and snapshots carry them.
Json encodeFoundDocuments(const std::vector<std::pair<cloud::ResourcePath, cloud::ValueMap>>& found);
Json encodeDocumentData(const std::optional<cloud::ValueMap>& data);

Json encodeQuery(const cloud::QuerySpec& spec);
cloud::QuerySpec decodeQuery(const Json& json);

Json encodeWrites(const cloud::WriteList& writes);
cloud::WriteList decodeWrites(const Json& json);

// A commit's arguments as the request's text, written without a tree:
// {"writes": [...], "expected": {"path": version, ...}}, "expected" only when a transaction read
// something.
std::string encodeCommitArgs(const cloud::WriteList& writes,
                             const std::map<cloud::ResourcePath, std::int64_t>& expectedVersions);
// A transaction's read versions, as "expected" holds them: {"path": version, ...}.
std::map<cloud::ResourcePath, std::int64_t> decodeVersions(const Json& json);

// A checked path; FormatException for anything ResourcePath refuses or an empty path.
cloud::ResourcePath decodePath(const Json& json);

}  // namespace quorvel::cloudserver

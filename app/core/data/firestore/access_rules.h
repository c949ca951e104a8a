#pragma once

// Who may read, list and write which documents, and upload which files. The whole table is in
// access_rules.cpp, in one place; the server asks it for every request from a device and
// refuses with "permission-denied". The app's own checks stay for their messages; this is what
// enforces.

#include "core/data/firestore/query_spec.h"
#include "core/data/firestore/request_auth.h"
#include "core/data/firestore/write_operation.h"

#include <functional>
#include <optional>

namespace quorvel::cloud {

class AccessRules {
 public:
  // Reads a document as the server holds it before the request (none: missing).
  using Lookup = std::function<std::optional<ValueMap>(const ResourcePath&)>;

  static bool mayGet(const ResourcePath& document, const MaybeAuth& auth, const Lookup& lookup);
  static bool mayList(const QuerySpec& query, const MaybeAuth& auth, const Lookup& lookup);
  // `before` and `after` are the document before and after the write (none: missing/deleted).
  static bool mayWrite(const ResourcePath& document, const std::optional<ValueMap>& before,
                       const std::optional<ValueMap>& after, const MaybeAuth& auth, const Lookup& lookup);
  static bool mayUpload(const ResourcePath& file, const MaybeAuth& auth, const Lookup& lookup);
};

}  // namespace quorvel::cloud

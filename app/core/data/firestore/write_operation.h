#pragma once

// One write of a batch or transaction, as sent to the server.

#include "core/data/firestore/document_path.h"
#include "core/data/firestore/value.h"

#include <vector>

namespace quorvel::cloud {

struct WriteOperation {
  enum class Kind {
    set,     // replace the whole document (create when missing)
    merge,   // write the given fields, keep the others (create when missing); nested maps merge
    update,  // write the given fields of an existing document; "not-found" when it is missing
    remove,  // delete the document (nothing when it is missing)
  };
  Kind kind = Kind::set;
  ResourcePath path;
  ValueMap data;  // may hold field transforms; empty for remove
};

using WriteList = std::vector<WriteOperation>;

}  // namespace quorvel::cloud

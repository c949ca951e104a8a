#pragma once

#include "core/data/firestore/collection_reference.h"
#include "core/data/firestore/document_reference.h"

#include <QCoroTask>

#include <map>
#include <optional>
#include <string>

namespace quorvel {

// The document's data read from the server, never from the device's cache; none when it doesn't
// exist. Fails with the client's error when the server can't be reached.
QCoro::Task<std::optional<cloud::ValueMap>> firestoreServerDoc(cloud::DocumentReference document);

// Every document of the collection read from the server, never from the cache: id to data.
QCoro::Task<std::map<std::string, cloud::ValueMap>> firestoreServerDocs(cloud::CollectionReference collection);

}  // namespace quorvel

#pragma once

#include "core/data/firestore/document_reference.h"

#include <QCoroTask>

#include <optional>

namespace quorvel {

// The document's data read from the server, never from the device's cache; none when it doesn't
// exist. Fails with the client's error when the server can't be reached.
QCoro::Task<std::optional<cloud::ValueMap>> firestoreServerDoc(cloud::DocumentReference document);

}  // namespace quorvel

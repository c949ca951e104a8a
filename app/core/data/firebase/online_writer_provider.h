#pragma once

// The container's one online writer. It follows the connection status through a container-level
// listener re-broadcast to each save, so a status change never rebuilds the writer (a save in
// flight keeps its writer and sees the drop to offline).

#include "core/data/firebase/cloud_app_provider.h"
#include "core/data/firestore/online_writer.h"
#include "core/providers/providers.h"

#include <memory>

namespace quorvel {

std::shared_ptr<OnlineWriter> buildOnlineWriter(Ref& ref);
inline const Provider<std::shared_ptr<OnlineWriter>> onlineWriterProvider{"onlineWriterProvider", &buildOnlineWriter};

}  // namespace quorvel

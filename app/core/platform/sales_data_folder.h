#pragma once

#include <QString>

namespace quorvel {

class RunningEnvironment;

// The sales data folders are named only once the app runs in its environment: before that both
// throw StateError "No environment: Quorvel was not started through runQuorvel.".

// Display text of where exported sales records land: "Documents › Quorvel Sales Data".
QString salesDataLocation(const RunningEnvironment& running);
// Folder below Documents for copies of sales files that were set aside.
QString setAsideRootFolder(const RunningEnvironment& running);

}  // namespace quorvel

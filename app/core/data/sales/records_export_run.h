#pragma once

#include "core/providers/provider.h"

#include <QCoro/QCoroTask>

#include <functional>

namespace quorvel {

// Exports the sheets of every business day of the real sales file into Documents; a failure is
// reported by the export itself ("export records") and raised. The records feature sits above
// the sales files, so the app's container supplies it at start-up; in a container without it the
// export fails.
using RecordsExportAll = std::function<QCoro::Task<void>()>;
extern const Provider<RecordsExportAll> recordsExportAllProvider;

// What staff read when the export of every day ends.
inline constexpr const char* kExportRecordsFailure = "Couldn't export sales. Try again.";
inline constexpr const char* kExportRecordsSuccess = "Sales exported to Documents › Quorvel Sales Data.";

}  // namespace quorvel

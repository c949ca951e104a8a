#pragma once

#include <QString>

namespace quorvel {

// Display text of where exported sales records land.
inline QString salesDataLocation() { return QStringLiteral("Documents › Quorvel Sales Data"); }
// Folder below Documents for copies of sales files that were set aside.
inline QString setAsideRootFolder() { return QStringLiteral("Quorvel Sales Data - Set Aside"); }

}  // namespace quorvel

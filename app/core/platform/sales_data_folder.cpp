/*
 * Gives fixed folder names, but first calls current() and drops its result: only its exception
 * matters here.
 */
#include "core/platform/sales_data_folder.h"

#include "core/platform/app_environment.h"

namespace quorvel {

QString salesDataLocation(const RunningEnvironment& running) {
  running.current();
  return QStringLiteral("Documents › Quorvel Sales Data");
}

QString setAsideRootFolder(const RunningEnvironment& running) {
  running.current();
  return QStringLiteral("Quorvel Sales Data - Set Aside");
}

}  // namespace quorvel

#include "core/platform/sales_data_folder.h"

// The running environment lives in core/config, which builds on this library; CMake refuses
// cycles between object libraries, so that edge is included by path and left out of DEPS.
#include "core/platform/app_environment.h"

namespace quorvel {

QString salesDataLocation() {
  runningEnvironment();
  return QStringLiteral("Documents › Quorvel Sales Data");
}

QString setAsideRootFolder() {
  runningEnvironment();
  return QStringLiteral("Quorvel Sales Data - Set Aside");
}

}  // namespace quorvel

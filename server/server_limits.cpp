#include "server_limits.h"

#include <sys/resource.h>

#include <algorithm>

namespace quorvel::cloudserver {

int connectionCap(const ServerLimits& limits) {
  constexpr int kDefaultConnections = 10'000;
  int cap = limits.maxConnections > 0 ? limits.maxConnections : kDefaultConnections;
  // Each connection holds one open file: past the limit the server could accept nobody at all.
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY)
    cap = std::min<long long>(cap, std::max<long long>(static_cast<long long>(files.rlim_cur) - kReservedFiles, 1));
  return cap;
}

int unprovenCap(const ServerLimits& limits) {
  const int cap = connectionCap(limits);
  return std::min(limits.maxUnproven > 0 ? limits.maxUnproven : std::max(cap / 4, 1), cap);
}

}  // namespace quorvel::cloudserver

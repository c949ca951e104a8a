#pragma once

// What one load run does: how many restaurants and listening devices, how fast they write and
// for how long, on how many quorvel-cloud instances, whether a balancer stands in front of them,
// whether one instance is killed mid-run, and whether hostile clients run beside the devices.

#include <QString>

namespace quorvel::load {

struct LoadPlan {
  int restaurants = 1;
  int devicesPerRestaurant = 20;
  double writesPerSecond = 20;
  double seconds = 3;
  int instances = 1;
  // Devices reach the instances through HAProxy (the program named by haproxyProgram).
  bool balancer = false;
  // Seconds into the run at which the first instance is killed (-1: never); restarted 2 s later.
  double killAfterSeconds = -1;
  // Beside the devices: silent TCP connections, wrong-password sign-ins, clients that never
  // read and idle WebSockets.
  bool hostile = false;
  // Threads the devices are spread over, so the tool is not what limits the figures.
  int threads = 4;
  QString cloudProgram;
  QString haproxyProgram = QStringLiteral("haproxy");
  // Where the instances' logs are written (instance-1.log, ...); empty: not kept.
  QString logFolder;
  // How long to wait for answers and snapshots still due once the writes stop.
  double drainSeconds = 15;
};

}  // namespace quorvel::load

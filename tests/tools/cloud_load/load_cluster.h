#pragma once

// The servers of a load run: a schema on the private PostgreSQL, a throw-away certificate for
// 127.0.0.1, quorvel-cloud instances started with --init-db's schema and signing key, and
// optionally HAProxy in front of them with the configuration the README gives. Instances can
// be killed (SIGKILL) and started again on their port; their CPU time and memory are read from
// /proc.

#include "load_plan.h"

#include <QProcess>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>
#include <string>
#include <vector>

namespace quorvel::load {

struct ProcessUsage {
  double cpuSeconds = 0;  // user + system
  double rssMiB = 0;
};

class LoadCluster {
 public:
  // Throws std::runtime_error with what failed.
  explicit LoadCluster(const LoadPlan& plan);
  ~LoadCluster();

  const std::string& database() const { return database_; }
  QString signingKeyFile() const;
  QSslCertificate authority() const { return authority_; }
  // Where devices dial: the balancer, else the instances in turn.
  QUrl addressFor(int device) const;
  int instanceCount() const { return int(instances_.size()); }
  void kill(int instance);
  void restart(int instance);
  // Summed over the running instances.
  ProcessUsage usage() const;

 private:
  struct Instance {
    std::unique_ptr<QProcess> process;
    quint16 port = 0;
  };
  void startInstance(Instance& instance, quint16 port);
  void startBalancer();

  LoadPlan plan_;
  QTemporaryDir folder_;
  std::string database_;
  QSslCertificate authority_;
  std::vector<Instance> instances_;
  std::unique_ptr<QProcess> balancer_;
  quint16 balancerPort_ = 0;
};

}  // namespace quorvel::load

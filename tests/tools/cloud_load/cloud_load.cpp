#include "cloud_load.h"

#include "hostile_clients.h"
#include "load_cluster.h"
#include "load_device.h"
#include "load_restaurants.h"
#include "write_ledger.h"

#include "core/data/firestore/value_json.h"
#include "core/data/postgres/postgres_connection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSslConfiguration>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <ostream>
#include <set>
#include <sys/resource.h>

namespace quorvel::load {
namespace {

void pump(int ms) { QCoreApplication::processEvents(QEventLoop::AllEvents, ms); }

double toolCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Devices spread over threads, each thread with its own event loop.
class DeviceThreads {
 public:
  DeviceThreads(int count, const std::vector<DeviceIdentity>& identities, const LoadCluster& cluster,
                WriteLedger* ledger) {
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    tls.setCaCertificates({cluster.authority()});
    for (int t = 0; t < std::max(1, count); ++t) {
      auto& slot = threads_.emplace_back();
      slot.thread = std::make_unique<QThread>();
      slot.host = new QObject();
      slot.host->moveToThread(slot.thread.get());
      slot.thread->start();
    }
    devices_.resize(identities.size());
    for (std::size_t i = 0; i < identities.size(); ++i) {
      QObject* host = threads_[i % threads_.size()].host;
      QMetaObject::invokeMethod(
          host,
          [&, i, host] {
            devices_[i] = new LoadDevice(identities[i], cluster.addressFor(int(i)), tls, ledger, host);
            devices_[i]->start();
          },
          Qt::BlockingQueuedConnection);
    }
  }
  ~DeviceThreads() {
    for (auto* device : devices_) QMetaObject::invokeMethod(device, [device] { device->stop(); }, Qt::BlockingQueuedConnection);
    // Each thread's devices go in their own thread, before it stops.
    for (auto& slot : threads_) {
      QObject* host = slot.host;
      QMetaObject::invokeMethod(host, [host] { delete host; }, Qt::BlockingQueuedConnection);
      slot.thread->quit();
      slot.thread->wait();
    }
  }
  void write(std::size_t device, std::int64_t k) {
    LoadDevice* target = devices_[device];
    QMetaObject::invokeMethod(target, [target, k] { target->write(k); }, Qt::QueuedConnection);
  }
  // Reads every device in its own thread.
  template <class F>
  void each(F visit) {
    for (auto* device : devices_)
      QMetaObject::invokeMethod(device, [device, &visit] { visit(*device); }, Qt::BlockingQueuedConnection);
  }

 private:
  struct Slot {
    std::unique_ptr<QThread> thread;
    QObject* host = nullptr;
  };
  std::vector<Slot> threads_;
  std::vector<LoadDevice*> devices_;
};

struct Sample {
  double at;
  ProcessUsage usage;
};

}  // namespace

Spread Spread::of(std::vector<double> values) {
  Spread spread;
  spread.count = values.size();
  if (values.empty()) return spread;
  std::sort(values.begin(), values.end());
  const auto at = [&](double q) {
    const auto index = std::size_t(std::ceil(q * double(values.size()))) - 1;
    return values[std::min(index, values.size() - 1)];
  };
  spread.p50 = at(0.5);
  spread.p99 = at(0.99);
  spread.max = values.back();
  return spread;
}

LoadReport runLoad(const LoadPlan& plan, std::ostream& progress) {
  LoadCluster cluster(plan);
  progress << "cloud load: " << cluster.instanceCount() << " instance(s)" << (plan.balancer ? " behind HAProxy" : "")
           << " up; making " << plan.restaurants << " restaurant(s)" << std::endl;
  const auto identities =
      makeRestaurants(cluster.database(), cluster.signingKeyFile(), plan.restaurants, plan.devicesPerRestaurant);
  const auto total = std::int64_t(std::llround(plan.writesPerSecond * plan.seconds));
  WriteLedger ledger(std::max<std::int64_t>(total, 1), plan.restaurants);
  std::unique_ptr<HostileClients> hostile;
  if (plan.hostile) hostile = std::make_unique<HostileClients>(cluster.addressFor(0), cluster.authority());

  LoadReport report;
  report.devices = int(identities.size());
  {
    DeviceThreads devices(plan.threads, identities, cluster, &ledger);
    // Every device listening before the first write.
    QElapsedTimer waiting;
    waiting.start();
    int listening = 0;
    while (waiting.elapsed() < 60'000) {
      listening = 0;
      devices.each([&](LoadDevice& device) { listening += device.listening() ? 1 : 0; });
      if (listening == report.devices) break;
      pump(50);
    }
    progress << "cloud load: " << listening << " of " << report.devices << " devices listening; writing "
             << plan.writesPerSecond << "/s for " << plan.seconds << " s" << std::endl;

    std::vector<Sample> samples;
    const double toolCpuBefore = toolCpuSeconds();
    samples.push_back({0, cluster.usage()});
    QElapsedTimer clock;
    clock.start();
    std::int64_t issued = 0;
    double nextSample = 1;
    bool killed = false, restarted = false;
    while (issued < total) {
      const double elapsed = double(clock.nsecsElapsed()) / 1e9;
      const auto due = std::min(total, std::int64_t(elapsed * plan.writesPerSecond) + 1);
      for (; issued < due; ++issued) {
        const int r = ledger.restaurantOf(issued);
        const int writer = int((issued / plan.restaurants) % plan.devicesPerRestaurant);
        devices.write(std::size_t(r * plan.devicesPerRestaurant + writer), issued);
      }
      if (plan.killAfterSeconds >= 0 && !killed && elapsed >= plan.killAfterSeconds) {
        progress << "cloud load: killing instance 1 (SIGKILL) at " << elapsed << " s" << std::endl;
        cluster.kill(0);
        killed = true;
      }
      if (killed && !restarted && elapsed >= plan.killAfterSeconds + 2) {
        cluster.restart(0);
        restarted = true;
      }
      if (elapsed >= nextSample) {
        samples.push_back({elapsed, cluster.usage()});
        nextSample += 1;
      }
      if (hostile) hostile->tick();
      pump(2);
    }
    const double writingSeconds = double(clock.nsecsElapsed()) / 1e9;
    samples.push_back({writingSeconds, cluster.usage()});
    report.toolCpuPercent = 100 * (toolCpuSeconds() - toolCpuBefore) / writingSeconds;
    if (!killed) report.serverCpuPercent = 100 * (samples.back().usage.cpuSeconds - samples.front().usage.cpuSeconds) /
                                           writingSeconds;
    // Answers and snapshots still on their way.
    QElapsedTimer draining;
    draining.start();
    const auto settled = [&] {
      for (std::int64_t k = 0; k < total; ++k) {
        const WriteRecord& record = ledger.at(k);
        if (record.outcome == WriteRecord::pending) return false;
        if (record.outcome == WriteRecord::acknowledged && record.heard < plan.devicesPerRestaurant) return false;
      }
      return true;
    };
    while (draining.elapsed() < plan.drainSeconds * 1000 && !settled()) {
      if (hostile) hostile->tick();
      pump(20);
    }
    report.rssStartMiB = samples.front().usage.rssMiB;
    report.rssEndMiB = samples.back().usage.rssMiB;
    // Warm: a fifth of the way in (at least one sample past the start).
    report.rssWarmMiB = samples[std::min(samples.size() - 1, std::max<std::size_t>(1, samples.size() / 5))].usage.rssMiB;
    for (const auto& sample : samples) report.rssPeakMiB = std::max(report.rssPeakMiB, sample.usage.rssMiB);

    std::vector<double> outages;
    devices.each([&](LoadDevice& device) {
      report.devicesListening += device.listening() ? 1 : 0;
      report.listenRefusals += device.listenRefusals();
      outages.insert(outages.end(), device.outages().begin(), device.outages().end());
    });
    report.outageMs = Spread::of(outages);
  }
  hostile.reset();

  std::vector<double> commits, fanOuts;
  std::set<std::int64_t> acknowledged;
  report.writes = total;
  for (std::int64_t k = 0; k < total; ++k) {
    const WriteRecord& record = ledger.at(k);
    if (record.sends > 1) report.sentAgain += record.sends - 1;
    if (record.outcome == WriteRecord::pending) {
      ++report.unanswered;
      continue;
    }
    if (record.outcome == WriteRecord::refused) {
      ++report.refused;
      continue;
    }
    ++report.acknowledged;
    acknowledged.insert(k);
    commits.push_back(double(record.answeredNs - record.sentNs) / 1e6);
    if (record.heard >= plan.devicesPerRestaurant) {
      ++report.heardByAll;
      fanOuts.push_back(double(record.lastHeardNs - record.sentNs) / 1e6);
    }
  }
  report.commitMs = Spread::of(commits);
  report.fanOutMs = Spread::of(fanOuts);

  // What the database holds: each write's own record, and the tables' write counts.
  auto database = cloud::PostgresConnection::open(cluster.database());
  std::set<std::int64_t> found;
  for (const auto& row :
       database->exec("SELECT path FROM documents WHERE data IS NOT NULL AND path LIKE 'businesses/%/devices/load-%'")) {
    const std::string path = row.at(0).value_or("");
    found.insert(std::stoll(path.substr(path.rfind("load-") + 5)));
  }
  report.foundInDatabase = std::int64_t(found.size());
  for (const auto k : acknowledged)
    if (!found.count(k)) ++report.lostAcknowledged;
  std::int64_t counted = 0;
  for (const auto& row : database->exec("SELECT data FROM documents WHERE data IS NOT NULL AND path ~ '/tables/t[0-9]+$'")) {
    const auto data = cloud::decodeDocument(row.at(0).value_or("{}"));
    if (const auto* writes = data.find("writes"); writes && writes->isInteger()) counted += writes->asInteger();
  }
  report.appliedTwice = counted - report.foundInDatabase;
  return report;
}

void printReport(const LoadPlan& plan, const LoadReport& report, std::ostream& out) {
  const auto spread = [&](const char* what, const Spread& s) {
    out << what << ": p50 " << s.p50 << " ms, p99 " << s.p99 << " ms, max " << s.max << " ms (" << s.count << ")\n";
  };
  out << std::fixed << std::setprecision(1);
  out << "plan: " << plan.restaurants << " restaurant(s) x " << plan.devicesPerRestaurant << " devices, "
      << plan.writesPerSecond << " writes/s for " << plan.seconds << " s, " << plan.instances << " instance(s)"
      << (plan.balancer ? " behind HAProxy" : "") << (plan.killAfterSeconds >= 0 ? ", one killed" : "")
      << (plan.hostile ? ", hostile clients beside" : "") << "\n";
  out << "commits: " << report.writes << " written, " << report.acknowledged << " acknowledged, " << report.refused
      << " refused, " << report.unanswered << " unanswered, " << report.sentAgain << " sent again\n";
  spread("commit", report.commitMs);
  spread("fan-out (sent to last listener)", report.fanOutMs);
  out << "heard by every device: " << report.heardByAll << " of " << report.acknowledged << " acknowledged\n";
  out << "devices listening at the end: " << report.devicesListening << " of " << report.devices
      << "; listens refused: " << report.listenRefusals << "\n";
  if (report.outageMs.count) spread("lost connection to listening again", report.outageMs);
  out << "server CPU: " << report.serverCpuPercent << "% of one core; load tool CPU: " << report.toolCpuPercent
      << "%\n";
  out << "server memory (MiB): start " << report.rssStartMiB << ", warm " << report.rssWarmMiB << ", end "
      << report.rssEndMiB << ", peak " << report.rssPeakMiB << "\n";
  out << "database: " << report.foundInDatabase << " writes found; acknowledged but missing " << report.lostAcknowledged
      << "; applied twice " << report.appliedTwice << "\n";
  out.flush();
}

}  // namespace quorvel::load

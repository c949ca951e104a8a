/*
 * Drives one load run and turns what happened into figures. runLoad starts the cluster, makes the
 * restaurants, hands out writes by index at the plan's rate through DeviceThreads, then waits for
 * answers and snapshots still due. The run and its devices share one WriteLedger, read back by
 * write index. What the devices showed is copied out before their threads end; holdingCounts then
 * works out which count a device had to reach for each write, and runLoad times the fan-out from
 * that. Last, the database's records and counters are compared with the ledger and the copies, and
 * printReport formats the result.
 */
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
#include <map>
#include <ostream>
#include <set>
#include <sys/resource.h>

namespace quorvel::load {
namespace {

// Runs the calling thread's events, for `ms` at the longest; it comes back sooner when nothing is
// pending, so callers keep their own clocks.
void pump(int ms) { QCoreApplication::processEvents(QEventLoop::AllEvents, ms); }

// User plus system time of the whole process, so a difference between two calls takes in the
// device threads as well as the main one.
double toolCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Devices dialling at once: half the server's default cap on handshakes from one address.
constexpr std::size_t kDialWave = 8;

// Devices spread over threads, each thread with its own event loop.
class DeviceThreads {
 public:
  // Returns only after each wave is listening or has used up its 10 s, so 200 devices make 25
  // waves and could take some 250 s. Must not run in one of its own threads: a blocking queued
  // call to the caller's own thread deadlocks.
  DeviceThreads(int count, const std::vector<DeviceIdentity>& identities, const LoadCluster& cluster,
                WriteLedger* ledger) {
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    // Replaces the system's list, so a device accepts only certificates that lead to the cluster's
    // own authority.
    tls.setCaCertificates({cluster.authority()});
    // A count of zero or less still gives one thread, which keeps the modulo below from dividing
    // by zero.
    for (int t = 0; t < std::max(1, count); ++t) {
      auto& slot = threads_.emplace_back();
      slot.thread = std::make_unique<QThread>();
      // Made without a parent, because moveToThread refuses an object that has one. Calls queued
      // to the host run in its thread's event loop.
      slot.host = new QObject();
      slot.host->moveToThread(slot.thread.get());
      slot.thread->start();
    }
    // Sized before any thread writes to it: each call below fills its own element and the vector
    // does not move meanwhile.
    devices_.resize(identities.size());
    // Round robin over the threads: with 4 of them, devices 1, 5 and 9 share the second.
    for (std::size_t i = 0; i < identities.size(); ++i) {
      QObject* host = threads_[i % threads_.size()].host;
      // The device is created in its host's thread, where its sockets and timers must live. The
      // call blocks, so the captured references outlast the lambda.
      QMetaObject::invokeMethod(
          host, [&, i, host] { devices_[i] = new LoadDevice(identities[i], cluster.addressFor(int(i)), tls, ledger, host); },
          Qt::BlockingQueuedConnection);
    }
    // Dialled a few at a time, as tills come up: all at once from the one loopback address they
    // would meet the server's cap on handshakes per address, and the refused ones would wait out
    // their redial pauses into the run.
    for (std::size_t first = 0; first < devices_.size(); first += kDialWave) {
      // The last wave may be short: 20 devices go as 0 to 7, 8 to 15 and 16 to 19.
      const std::size_t end = std::min(devices_.size(), first + kDialWave);
      for (std::size_t i = first; i < end; ++i)
        QMetaObject::invokeMethod(devices_[i], [device = devices_[i]] { device->start(); }, Qt::QueuedConnection);
      // A wave that is not all listening after 10 s no longer holds up the next; runLoad waits
      // again for the stragglers.
      QElapsedTimer waiting;
      waiting.start();
      while (waiting.elapsed() < 10'000) {
        bool all = true;
        // Stops asking at the first device not yet listening. The call blocks, so `all` is written
        // before the loop reads it.
        for (std::size_t i = first; i < end && all; ++i)
          QMetaObject::invokeMethod(devices_[i], [&all, device = devices_[i]] { all = device->listening(); },
                                    Qt::BlockingQueuedConnection);
        if (all) break;
        QThread::msleep(5);
      }
    }
  }
  ~DeviceThreads() {
    // All devices stop before any is deleted. The calls block and need the event loops running, so
    // quitting the threads has to come after.
    for (auto* device : devices_) QMetaObject::invokeMethod(device, [device] { device->stop(); }, Qt::BlockingQueuedConnection);
    // Each thread's devices go in their own thread, before it stops.
    for (auto& slot : threads_) {
      // The devices are the host's children and are deleted with it.
      QObject* host = slot.host;
      QMetaObject::invokeMethod(host, [host] { delete host; }, Qt::BlockingQueuedConnection);
      // quit only asks the loop to end; wait sees the thread finished, since destroying a QThread
      // that still runs aborts the program.
      slot.thread->quit();
      slot.thread->wait();
    }
  }
  // Queues the write and returns at once, so a slow device does not hold back the pace of the
  // writes. `device` indexes the identities given at construction, and `k` the ledger.
  void write(std::size_t device, std::int64_t k) {
    LoadDevice* target = devices_[device];
    QMetaObject::invokeMethod(target, [target, k] { target->write(k); }, Qt::QueuedConnection);
  }
  // Reads every device in its own thread.
  template <class F>
  void each(F visit) {
    // One device after another, in identity order, with the caller blocked meanwhile. So `visit`
    // may change the caller's locals without a lock, and may count along to know the device's
    // index.
    for (auto* device : devices_)
      QMetaObject::invokeMethod(device, [device, &visit] { visit(*device); }, Qt::BlockingQueuedConnection);
  }
  // Reads what any thread may read of every device (its reached counts), with its index.
  template <class F>
  void peek(F visit) const {
    // Runs in the caller's thread without queueing anything, so polling it puts no work on the
    // devices' event loops. `visit` must keep to members that may be read from another thread.
    for (std::size_t i = 0; i < devices_.size(); ++i) {
      const LoadDevice& device = *devices_[i];
      visit(i, device);
    }
  }

 private:
  struct Slot {
    // The destructor ends the thread before this pointer lets go of it.
    std::unique_ptr<QThread> thread;
    // Not owned here: ~DeviceThreads deletes it inside its own thread.
    QObject* host = nullptr;
  };
  std::vector<Slot> threads_;
  std::vector<LoadDevice*> devices_;
};

struct Sample {
  // Seconds since the writing began.
  double at;
  ProcessUsage usage;
};

// What a device showed of its restaurant's tables by the end of the run.
struct DeviceTables {
  int restaurant = 0;
  std::string businessId;
  // The last state shown of each table, held against the stored documents at the end.
  std::array<LoadDevice::TableState, kTables> latest;
  // Steps of (write count, time in ns on the ledger's clock), counts ascending: the last step is
  // taken as the highest, and runLoad searches them by halving.
  std::array<std::vector<std::pair<std::int64_t, std::int64_t>>, kTables> reached;
  int connects = 0;
  double longestSilenceMs = 0;
  // On the same clock as writingStartNs, so the difference tells how far into the writing the
  // silence ended.
  std::int64_t longestSilenceEndNs = 0;
};

// Flat index with a restaurant's tables side by side; it is good for vectors of restaurants *
// kTables elements.
std::size_t tableKey(int restaurant, int table) { return std::size_t(restaurant) * kTables + std::size_t(table); }

// The count of writes a device's table must reach for the device to hold each write (0 for
// writes not acknowledged). A write a device saw land has its place. One that no device saw
// on its own (the next commit to its table went out in the same snapshot) lies in one of the
// places below the highest count reached that no device saw either, so reaching the last of
// those holds it; when there are more such writes than places, some landed past every count
// reached, and none of them is counted as held. It also landed before any write sent after its
// answer came: reaching the place just before the first of those holds it too, which keeps an
// early write from being timed by the last unseen place of the whole run.
std::vector<std::int64_t> holdingCounts(const WriteLedger& ledger, std::int64_t total,
                                        const std::vector<DeviceTables>& devices) {
  const std::size_t tables = std::size_t(ledger.restaurants()) * kTables;
  // The highest count any device of the restaurant reached, per table; it stays 0 for a table
  // nobody saw written.
  std::vector<std::int64_t> highest(tables, 0);
  for (const auto& device : devices)
    for (int j = 0; j < kTables; ++j)
      if (const auto& reached = device.reached[std::size_t(j)]; !reached.empty())
        highest[tableKey(device.restaurant, j)] =
            std::max(highest[tableKey(device.restaurant, j)], reached.back().first);
  std::vector<std::set<std::int64_t>> seenPlaces(tables);
  std::vector<std::int64_t> unseenWrites(tables, 0);
  for (std::int64_t k = 0; k < total; ++k) {
    // Place 0 means no device saw the write land on its own. A pending write counts among the
    // unseen, since it may have landed and taken a place; a refused one took none.
    const WriteRecord& record = ledger.at(k);
    const std::size_t key = tableKey(ledger.restaurantOf(k), ledger.tableOf(k));
    if (record.place > 0) seenPlaces[key].insert(record.place);
    else if (record.outcome != WriteRecord::refused) ++unseenWrites[key];
  }
  std::vector<std::int64_t> unseenBound(tables, 0);
  // Say the highest count is 6 and places 1, 2, 4 and 6 were seen: 3 and 5 are free, the last
  // being 5. Two unseen writes fit, so the bound is 5; a third would not, and the bound becomes 7,
  // which no device reached.
  for (std::size_t key = 0; key < tables; ++key) {
    std::int64_t places = 0, last = 0;
    for (std::int64_t c = 1; c <= highest[key]; ++c)
      if (!seenPlaces[key].count(c)) ++places, last = c;
    unseenBound[key] = unseenWrites[key] <= places && last > 0 ? last : highest[key] + 1;
  }
  // Per table, the writes seen landing by when they were sent, with the lowest place of those
  // sent at that time or later.
  std::vector<std::vector<std::pair<std::int64_t, std::int64_t>>> seenBySending(tables);
  // The ledger's fields are atomics, so plain copies go into the pairs to be sorted.
  for (std::int64_t k = 0; k < total; ++k) {
    const WriteRecord& record = ledger.at(k);
    if (record.place > 0)
      seenBySending[tableKey(ledger.restaurantOf(k), ledger.tableOf(k))].emplace_back(record.sentNs.load(),
                                                                                      record.place.load());
  }
  for (auto& seen : seenBySending) {
    // Sorted by sending time, then a running minimum from the back. Sent at 10, 20 and 30 with
    // places 2, 6 and 4, the entries become 2, 4 and 4. The loop skips lists of fewer than two.
    std::sort(seen.begin(), seen.end());
    for (std::size_t i = seen.size(); i-- > 1;) seen[i - 1].second = std::min(seen[i - 1].second, seen[i].second);
  }
  std::vector<std::int64_t> counts(std::size_t(total), 0);
  for (std::int64_t k = 0; k < total; ++k) {
    const WriteRecord& record = ledger.at(k);
    // Pending and refused writes keep the 0 set above; runLoad passes over them before it reads a
    // count.
    if (record.outcome != WriteRecord::acknowledged) continue;
    const std::size_t key = tableKey(ledger.restaurantOf(k), ledger.tableOf(k));
    if (record.place > 0) {
      counts[std::size_t(k)] = record.place;
      continue;
    }
    std::int64_t bound = unseenBound[key];
    const auto& seen = seenBySending[key];
    // INT64_MAX as second half skips every entry sent at the very time of the answer, leaving
    // those sent strictly later. In the example, a write answered at 15 finds the entry at 20 with
    // lowest place 4, so its bound drops from 5 to 3.
    const auto later = std::upper_bound(seen.begin(), seen.end(), std::pair(record.answeredNs.load(), INT64_MAX));
    if (later != seen.end()) bound = std::min(bound, later->second - 1);
    counts[std::size_t(k)] = bound;
  }
  return counts;
}

}  // namespace

// Takes a copy because it sorts. With no values it returns zeros and count 0, which tells "nothing
// measured" from a true 0 ms.
Spread Spread::of(std::vector<double> values) {
  Spread spread;
  spread.count = values.size();
  if (values.empty()) return spread;
  std::sort(values.begin(), values.end());
  const auto at = [&](double q) {
    // Nearest rank, so each figure is a value that occurred: of 10 values p50 is the 5th smallest
    // (ceil(5) - 1 = index 4) and p99 the 10th (ceil(9.9) - 1 = 9). The cap below guards the index
    // against rounding.
    const auto index = std::size_t(std::ceil(q * double(values.size()))) - 1;
    return values[std::min(index, values.size() - 1)];
  };
  spread.p50 = at(0.5);
  spread.p99 = at(0.99);
  spread.max = values.back();
  return spread;
}

// Blocks for the whole run and pumps the calling thread's events itself. The cluster is declared
// first, so it outlives the devices and the hostile clients that dial it.
LoadReport runLoad(const LoadPlan& plan, std::ostream& progress) {
  LoadCluster cluster(plan);
  progress << "cloud load: " << cluster.instanceCount() << " instance(s)" << (plan.balancer ? " behind HAProxy" : "")
           << " up; making " << plan.restaurants << " restaurant(s)" << std::endl;
  // The order matters: identity i is device i from here on, in the thread pool, in `shown` and in
  // the late list.
  const auto identities =
      makeRestaurants(cluster.database(), cluster.signingKeyFile(), plan.restaurants, plan.devicesPerRestaurant);
  // Rounded to the nearest whole write: 20 a second for 3 s is 60. The ledger gets room for at
  // least one even when this comes to 0.
  const auto total = std::int64_t(std::llround(plan.writesPerSecond * plan.seconds));
  WriteLedger ledger(std::max<std::int64_t>(total, 1), plan.restaurants);
  // Its sockets belong to this thread, so they make progress only while pump runs here and tick is
  // called.
  std::unique_ptr<HostileClients> hostile;
  if (plan.hostile) hostile = std::make_unique<HostileClients>(cluster.addressFor(0), cluster.authority());

  LoadReport report;
  report.devices = int(identities.size());
  std::vector<DeviceTables> shown;
  std::int64_t writingStartNs = 0;
  {
    // In a scope of its own: the devices are stopped and their threads joined before the ledger is
    // evaluated. The ledger is declared outside because the devices write to it until then.
    DeviceThreads devices(plan.threads, identities, cluster, &ledger);
    // Every device listening before the first write.
    QElapsedTimer waiting;
    waiting.start();
    int listening = 0;
    // After 60 s the writing starts with whatever devices are listening; the count goes to the
    // progress output.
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
    // Taken before the clock starts, as the baseline for CPU and memory.
    samples.push_back({0, cluster.usage()});
    QElapsedTimer clock;
    clock.start();
    // The ledger's clock at the same moment, needed to turn the devices' own timestamps into
    // seconds of the run.
    writingStartNs = nowNs();
    std::int64_t issued = 0;
    double nextSample = 1;
    bool killed = false, restarted = false;
    while (issued < total) {
      const double elapsed = double(clock.nsecsElapsed()) / 1e9;
      // The number of writes that should be out by now. At 20 a second, 0.26 s in gives 5 + 1 = 6,
      // the first being due at 0. A late turn of the loop sends all that are overdue together, so
      // the average rate holds.
      const auto due = std::min(total, std::int64_t(elapsed * plan.writesPerSecond) + 1);
      for (; issued < due; ++issued) {
        const int r = ledger.restaurantOf(issued);
        // The writer moves on once per round of restaurants: with 2 restaurants of 10 devices,
        // writes 0 and 1 go to writer 0, writes 2 and 3 to writer 1, and write 20 to writer 0
        // again.
        const int writer = int((issued / plan.restaurants) % plan.devicesPerRestaurant);
        // Relies on the identities being grouped by restaurant, devicesPerRestaurant in a row.
        devices.write(std::size_t(r * plan.devicesPerRestaurant + writer), issued);
      }
      // A negative time turns the kill off, and the two flags let the kill and the restart happen
      // once each. Instance 0 here is "instance 1" in the output.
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
        // Steps from the planned time, not from `elapsed`, so small delays do not add up.
        nextSample += 1;
      }
      if (hostile) hostile->tick();
      pump(2);
    }
    // The time really taken, not the plan's, so the CPU shares stay right when the loop ran over.
    // Draining is left out of them.
    const double writingSeconds = double(clock.nsecsElapsed()) / 1e9;
    samples.push_back({writingSeconds, cluster.usage()});
    // A share of one core: two busy threads can bring it to 200.
    report.toolCpuPercent = 100 * (toolCpuSeconds() - toolCpuBefore) / writingSeconds;
    if (!killed) report.serverCpuPercent = 100 * (samples.back().usage.cpuSeconds - samples.front().usage.cpuSeconds) /
                                           writingSeconds;
    // Answers and snapshots still on their way: done when every commit is answered and every
    // device has seen each of its tables count every acknowledged write.
    QElapsedTimer draining;
    draining.start();
    // True when no write is pending and each device's counts have reached the acknowledged total
    // of its restaurant's tables. Pending writes are looked for first, which spares the devices'
    // counts while answers are missing.
    const auto settled = [&] {
      std::vector<std::int64_t> acknowledgedTo(std::size_t(plan.restaurants) * kTables, 0);
      for (std::int64_t k = 0; k < total; ++k) {
        const WriteRecord& record = ledger.at(k);
        if (record.outcome == WriteRecord::pending) return false;
        if (record.outcome == WriteRecord::acknowledged)
          ++acknowledgedTo[tableKey(ledger.restaurantOf(k), ledger.tableOf(k))];
      }
      bool caughtUp = true;
      // identities[i] describes device i, as both keep the same order.
      devices.peek([&](std::size_t i, const LoadDevice& device) {
        for (int j = 0; j < kTables; ++j)
          if (device.reachedCount(j) < acknowledgedTo[tableKey(identities[i].restaurant, j)]) caughtUp = false;
      });
      return caughtUp;
    };
    // Gives up after drainSeconds. What is still pending then is reported as unanswered.
    while (draining.elapsed() < plan.drainSeconds * 1000 && !settled()) {
      if (hostile) hostile->tick();
      pump(20);
    }
    // There are at least two samples, the start and the end of the writing, so index 1 exists for
    // the warm figure; with 12 samples it is index 2. The end figure is from before the drain.
    report.rssStartMiB = samples.front().usage.rssMiB;
    report.rssEndMiB = samples.back().usage.rssMiB;
    // Warm: a fifth of the way in (at least one sample past the start).
    report.rssWarmMiB = samples[std::min(samples.size() - 1, std::max<std::size_t>(1, samples.size() / 5))].usage.rssMiB;
    for (const auto& sample : samples) report.rssPeakMiB = std::max(report.rssPeakMiB, sample.usage.rssMiB);

    std::vector<double> outages;
    std::size_t next = 0;
    // Last look at the devices: they go at the end of this scope, so everything needed later is
    // copied into `shown`. `next` keeps step because each() visits in identity order.
    devices.each([&](LoadDevice& device) {
      report.devicesListening += device.listening() ? 1 : 0;
      report.listenRefusals += device.listenRefusals();
      outages.insert(outages.end(), device.outages().begin(), device.outages().end());
      const DeviceIdentity& identity = identities[next++];
      shown.push_back({identity.restaurant, identity.businessId, device.tables(), device.reached(), device.connects(),
                       device.longestSilenceMs(), device.longestSilenceEndNs()});
    });
    report.outageMs = Spread::of(outages);
  }
  // Read before the reset below, which destroys the object holding these counts.
  if (hostile) {
    const HealthChecks health = hostile->health();
    report.healthAsked = health.asked;
    report.healthAnswered = health.answered;
    report.healthSlowestMs = health.slowestMs;
    report.mostSlotsHeldByOneAddress = hostile->mostSlotsHeld();
  }
  hostile.reset();

  // A listener is sent the latest state, not every value a document passed through: a device
  // holds a write once one of its snapshots shows the write's table with at least as many
  // writes as the write's place among them.
  const auto holding = holdingCounts(ledger, total, shown);
  std::vector<double> commits, fanOuts;
  std::set<std::int64_t> acknowledged;
  std::map<std::size_t, LateDevice> late;
  report.writes = total;
  for (std::int64_t k = 0; k < total; ++k) {
    const WriteRecord& record = ledger.at(k);
    // Only the repeats count: a write sent 3 times adds 2.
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
    // From the first half of the ledger's pair to the second, nanoseconds to milliseconds.
    commits.push_back(double(record.answeredNs - record.sentNs) / 1e6);
    const int r = ledger.restaurantOf(k);
    const auto j = std::size_t(ledger.tableOf(k));
    int holders = 0;
    std::int64_t lastHeldNs = 0;
    std::size_t lastHolder = 0;
    const bool unseen = record.place == 0;
    report.unseenWrites += unseen ? 1 : 0;
    for (std::size_t d = 0; d < shown.size(); ++d) {
      const auto& device = shown[d];
      if (device.restaurant != r) continue;
      const auto& reached = device.reached[j];
      // The first step at or past the needed count is when the device held the write. With steps
      // 2, 5 and 6 and a needed count of 4, that is the time of step 5. A device that never got
      // there is no holder.
      const auto at = std::lower_bound(reached.begin(), reached.end(), holding[std::size_t(k)],
                                       [](const auto& step, std::int64_t count) { return step.first < count; });
      if (at == reached.end()) continue;
      ++holders;
      // Keeps the latest time among the holders; on a tie the earlier device stays.
      if (at->second > lastHeldNs) lastHeldNs = at->second, lastHolder = d;
    }
    // The fan-out is timed only for writes that the whole restaurant held, since a missing device
    // has no time to offer.
    if (holders >= plan.devicesPerRestaurant) {
      ++report.heardByAll;
      const double fanOut = double(lastHeldNs - record.sentNs) / 1e6;
      fanOuts.push_back(fanOut);
      if (fanOut > 1000) {
        report.lateUnseenWrites += unseen ? 1 : 0;
        // Only the last holder is charged with a late write, though others may have been late too.
        // The entry is made on first use.
        LateDevice& entry = late[lastHolder];
        const DeviceTables& device = shown[lastHolder];
        entry.device = int(lastHolder);
        ++entry.lateWrites;
        entry.worstMs = std::max(entry.worstMs, fanOut);
        entry.connects = device.connects;
        entry.longestSilenceMs = device.longestSilenceMs;
        entry.silenceEndedAtS = double(device.longestSilenceEndNs - writingStartNs) / 1e9;
      }
    }
  }
  // The map was keyed to gather writes per device; the report wants them by worst delay.
  for (const auto& [d, entry] : late) report.lateDevices.push_back(entry);
  std::sort(report.lateDevices.begin(), report.lateDevices.end(),
            [](const LateDevice& a, const LateDevice& b) { return a.worstMs > b.worstMs; });
  report.commitMs = Spread::of(commits);
  report.fanOutMs = Spread::of(fanOuts);

  // What the database holds: each write's own record, and the tables' write counts.
  auto database = cloud::PostgresConnection::open(cluster.database());
  std::set<std::int64_t> found;
  for (const auto& row :
       database->exec("SELECT path FROM documents WHERE data IS NOT NULL AND path LIKE 'businesses/%/devices/load-%'")) {
    const std::string path = row.at(0).value_or("");
    // The number after "load-" is the write's index: a path ending in devices/load-42 gives 42. It
    // is matched against the acknowledged indexes below.
    found.insert(std::stoll(path.substr(path.rfind("load-") + 5)));
  }
  report.foundInDatabase = std::int64_t(found.size());
  for (const auto k : acknowledged)
    if (!found.count(k)) ++report.lostAcknowledged;
  std::int64_t counted = 0;
  std::map<std::string, LoadDevice::TableState> stored;
  for (const auto& row :
       database->exec("SELECT path, data FROM documents WHERE data IS NOT NULL AND path ~ '/tables/t[0-9]+$'")) {
    const auto data = cloud::decodeDocument(row.at(1).value_or("{}"));
    LoadDevice::TableState& state = stored[row.at(0).value_or("")];
    // A field that is missing or not an integer leaves the state's default, and adds nothing to
    // the sum.
    if (const auto* n = data.find("n"); n && n->isInteger()) state.n = n->asInteger();
    if (const auto* writes = data.find("writes"); writes && writes->isInteger()) {
      state.writes = writes->asInteger();
      counted += writes->asInteger();
    }
  }
  // A write applied again overwrites its own record but raises its table's counter once more: 60
  // records with counters adding up to 61 give 1.
  report.appliedTwice = counted - report.foundInDatabase;
  for (const auto& device : shown) {
    bool upToDate = true;
    for (int j = 0; j < kTables; ++j) {
      const auto found = stored.find("businesses/" + device.businessId + "/tables/t" + std::to_string(j));
      const auto& latest = device.latest[std::size_t(j)];
      // A table absent from the database counts as a mismatch, and one mismatch is enough to leave
      // the device out.
      if (found == stored.end() || found->second.n != latest.n || found->second.writes != latest.writes)
        upToDate = false;
    }
    report.devicesUpToDate += upToDate ? 1 : 0;
  }
  return report;
}

// Only reads the report. The number format set here stays on `out` after the return.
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
  out << "devices showing the tables as stored at the end: " << report.devicesUpToDate << " of " << report.devices
      << "\n";
  out << "devices listening at the end: " << report.devicesListening << " of " << report.devices
      << "; listens refused: " << report.listenRefusals << "\n";
  // Left out when no device lost its connection, as a row of zeros would read like a measurement.
  if (report.outageMs.count) spread("lost connection to listening again", report.outageMs);
  if (report.serverCpuPercent)
    out << "server CPU: " << *report.serverCpuPercent << "% of one core; ";
  else
    out << "server CPU: not measured (an instance was killed); ";
  out << "load tool CPU: " << report.toolCpuPercent << "%\n";
  out << "server memory (MiB): start " << report.rssStartMiB << ", warm " << report.rssWarmMiB << ", end "
      << report.rssEndMiB << ", peak " << report.rssPeakMiB << "\n";
  if (plan.hostile)
    out << "while attacked: GET /health answered " << report.healthAnswered << " of " << report.healthAsked
        << ", slowest " << report.healthSlowestMs << " ms; one address held at most " << report.mostSlotsHeldByOneAddress
        << " connections without signing in\n";
  out << "database: " << report.foundInDatabase << " writes found; acknowledged but missing " << report.lostAcknowledged
      << "; applied twice " << report.appliedTwice << "\n";
  if (!report.lateDevices.empty()) {
    out << "heard late (over 1 s) by " << report.lateDevices.size() << " device(s); " << report.lateUnseenWrites
        << " of the " << report.unseenWrites << " writes no device saw on their own among them\n";
    // At most ten lines, the worst first as runLoad sorted them; the heading above still counts
    // them all.
    for (std::size_t i = 0; i < std::min<std::size_t>(report.lateDevices.size(), 10); ++i) {
      const LateDevice& d = report.lateDevices[i];
      out << "  device " << d.device << ": last to hold " << d.lateWrites << " write(s), worst " << d.worstMs
          << " ms; connected " << d.connects << " time(s); longest wait between snapshots " << d.longestSilenceMs
          << " ms, ended " << d.silenceEndedAtS << " s in\n";
    }
  }
  out.flush();
}

}  // namespace quorvel::load

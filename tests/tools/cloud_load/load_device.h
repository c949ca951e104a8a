#pragma once

// One listening device of a load run: a WebSocket with TLS to quorvel-cloud (or the balancer in
// front of it), speaking the till's protocol. It listens to its restaurant's tables, writes when
// told to, and, like the till, dials again after a lost connection and listens again; the commits
// that got no answer it sends once more under the same commit id.

#include "write_ledger.h"

#include <QObject>
#include <QSslConfiguration>
#include <QUrl>

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class QTimer;
class QWebSocket;

namespace quorvel::load {

struct DeviceIdentity {
  int restaurant = 0;
  std::string businessId;
  std::string idToken;
};

class LoadDevice : public QObject {
  Q_OBJECT
 public:
  LoadDevice(DeviceIdentity identity, QUrl address, QSslConfiguration tls, WriteLedger* ledger, QObject* parent);
  void start();
  void write(std::int64_t k);
  void stop();

  bool listening() const { return listening_; }
  // How long the device was without a live listener after each lost connection, in ms.
  const std::vector<double>& outages() const { return outages_; }
  int listenRefusals() const { return listenRefusals_; }
  // Connections made, the first included.
  int connects() const { return connects_; }
  // The longest wait between two snapshots while listening, in ms, and when it ended (ns).
  double longestSilenceMs() const { return double(longestSilenceNs_) / 1e6; }
  std::int64_t longestSilenceEndNs() const { return longestSilenceEndNs_; }

  struct TableState {
    std::int64_t n = -1;
    std::int64_t writes = -1;
  };
  // The tables as this device's latest snapshot showed them.
  const std::array<TableState, kTables>& tables() const { return tables_; }
  // Per table, each "writes" count this device's snapshots reached, in order, with when it first
  // did (ns): from then on the device held the table's first that many commits.
  const std::array<std::vector<std::pair<std::int64_t, std::int64_t>>, kTables>& reached() const { return reached_; }
  // The highest count reached on table j; may be read from any thread.
  std::int64_t reachedCount(int j) const { return reachedCount_[std::size_t(j)].load(); }

 private:
  void onConnected();
  void onDisconnected();
  void onText(const QString& text);
  void onSnapshot(const struct ParsedSnapshot& snapshot);
  void sendCommit(std::int64_t k, bool resent);
  void send(const std::string& op, const std::string& args);

  DeviceIdentity identity_;
  QUrl address_;
  WriteLedger* ledger_;
  QWebSocket* socket_;
  QTimer* redial_;
  int pauseMs_ = 0;
  bool stopped_ = false;
  bool listening_ = false;
  std::int64_t lostAtNs_ = 0;
  std::int64_t nextId_ = 1;
  std::int64_t listenRequest_ = 0;
  std::map<std::int64_t, std::int64_t> commitsInFlight_;  // request id -> write
  std::map<std::int64_t, bool> unanswered_;               // writes to send once connected: whether sent before
  std::array<TableState, kTables> tables_;
  std::array<std::vector<std::pair<std::int64_t, std::int64_t>>, kTables> reached_;
  std::array<std::atomic<std::int64_t>, kTables> reachedCount_{};
  std::vector<double> outages_;
  int listenRefusals_ = 0;
  int connects_ = 0;
  std::int64_t lastSnapshotNs_ = 0;
  std::int64_t longestSilenceNs_ = 0;
  std::int64_t longestSilenceEndNs_ = 0;
};

}  // namespace quorvel::load

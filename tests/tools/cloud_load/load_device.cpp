#include "load_device.h"

#include "core/data/remote/messages.h"
#include "core/data/remote/wire_codec.h"

#include <QTimer>
#include <QWebSocket>

namespace quorvel::load {

using cloudserver::Json;

namespace {

constexpr int kFirstPauseMs = 500;
constexpr int kLongestPauseMs = 30'000;

}  // namespace

struct ParsedSnapshot {
  std::array<LoadDevice::TableState, kTables> tables;
};

LoadDevice::LoadDevice(DeviceIdentity identity, QUrl address, QSslConfiguration tls, WriteLedger* ledger,
                       QObject* parent)
    : QObject(parent),
      identity_(std::move(identity)),
      address_(std::move(address)),
      ledger_(ledger),
      socket_(new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this)),
      redial_(new QTimer(this)) {
  socket_->setSslConfiguration(tls);
  redial_->setSingleShot(true);
  connect(redial_, &QTimer::timeout, this, [this] {
    if (!stopped_ && socket_->state() == QAbstractSocket::UnconnectedState) socket_->open(address_);
  });
  connect(socket_, &QWebSocket::connected, this, &LoadDevice::onConnected);
  connect(socket_, &QWebSocket::stateChanged, this, [this](QAbstractSocket::SocketState state) {
    if (state == QAbstractSocket::UnconnectedState) onDisconnected();
  });
  connect(socket_, &QWebSocket::textMessageReceived, this, &LoadDevice::onText);
}

void LoadDevice::start() { socket_->open(address_); }

void LoadDevice::stop() {
  stopped_ = true;
  redial_->stop();
  socket_->abort();
}

void LoadDevice::send(const std::string& op, const std::string& args) {
  const std::int64_t id = nextId_++;
  std::string text = R"({"v":1,"id":)" + std::to_string(id) + R"(,"op":")" + op + R"(","token":")" +
                     identity_.idToken + R"(","args":)" + args + "}";
  socket_->sendTextMessage(QString::fromStdString(text));
}

void LoadDevice::onConnected() {
  pauseMs_ = 0;
  ++connects_;
  cloud::QuerySpec tables;
  tables.collection = cloud::ResourcePath::parse("businesses/" + identity_.businessId + "/tables");
  listenRequest_ = nextId_;
  send("listen", Json{{"listen", 1}, {"query", cloudserver::encodeQuery(tables)}}.dump());
  // Commits whose answer the lost link took: sent again under the same commit id, which the
  // protocol makes safe (a commit written before is not applied twice).
  const auto again = std::exchange(unanswered_, {});
  for (const auto& [k, sent] : again) sendCommit(k, sent);
}

void LoadDevice::onDisconnected() {
  // An outage runs from losing a live listener (not from a dial that failed before the first).
  if (listening_) lostAtNs_ = nowNs();
  listening_ = false;
  for (const auto& [id, k] : commitsInFlight_) unanswered_[k] = true;  // sent: its outcome is unknown
  commitsInFlight_.clear();
  if (stopped_ || redial_->isActive()) return;
  pauseMs_ = pauseMs_ ? std::min(pauseMs_ * 2, kLongestPauseMs) : kFirstPauseMs;
  redial_->start(pauseMs_);
}

void LoadDevice::write(std::int64_t k) {
  if (socket_->state() != QAbstractSocket::ConnectedState) {
    ledger_->at(k).sentNs = nowNs();
    unanswered_[k] = false;  // never sent: sent once connected
    return;
  }
  ledger_->at(k).sentNs = nowNs();
  sendCommit(k, false);
}

void LoadDevice::sendCommit(std::int64_t k, bool resent) {
  using cloud::Value;
  using cloud::ValueMap;
  const std::string business = "businesses/" + identity_.businessId;
  cloud::FieldTransform increment{cloud::FieldTransform::Kind::increment, {Value(std::int64_t(1))}};
  // The table every device hears, and a record of this write alone that the end of the run
  // looks for in the database; the table counts its writes, so a commit applied twice shows.
  const cloud::WriteList writes{
      {cloud::WriteOperation::Kind::merge,
       cloud::ResourcePath::parse(business + "/tables/t" + std::to_string(ledger_->tableOf(k))),
       ValueMap{{"n", Value(k)}, {"writes", Value(increment)}}},
      {cloud::WriteOperation::Kind::set, cloud::ResourcePath::parse(business + "/devices/load-" + std::to_string(k)),
       ValueMap{{"n", Value(k)}}}};
  const std::int64_t id = nextId_;
  ledger_->at(k).sends.fetch_add(1);
  commitsInFlight_[id] = k;
  Json args{{"writes", cloudserver::encodeWrites(writes)}, {"commitId", "load-" + std::to_string(k)}};
  if (resent) args["resent"] = true;
  send("commit", args.dump());
}

void LoadDevice::onText(const QString& text) {
  const Json message = Json::parse(text.toStdString(), nullptr, false);
  if (!message.is_object()) return;
  if (const auto event = message.find("event"); event != message.end()) {
    if (*event == "listenError") {
      ++listenRefusals_;
      listening_ = false;
      return;
    }
    if (*event != "snapshot") return;
    const auto documents = message.find("documents");
    if (documents == message.end() || !documents->is_array()) return;
    ParsedSnapshot snapshot;
    for (const auto& document : *documents) {
      const std::string path = document.value("path", std::string());
      const auto slash = path.rfind("/t");
      if (slash == std::string::npos) continue;
      const int table = std::atoi(path.c_str() + slash + 2);
      if (table < 0 || table >= kTables) continue;
      try {
        const auto data = cloudserver::decodeWireMap(document.at("data"));
        auto& state = snapshot.tables[std::size_t(table)];
        if (const auto* n = data.find("n"); n && n->isInteger()) state.n = n->asInteger();
        if (const auto* writes = data.find("writes"); writes && writes->isInteger()) state.writes = writes->asInteger();
      } catch (const std::exception&) {
      }
    }
    onSnapshot(snapshot);
    return;
  }
  const auto id = message.find("id");
  if (id == message.end() || !id->is_number_integer()) return;
  const std::int64_t requestId = id->get<std::int64_t>();
  if (requestId == listenRequest_) {
    if (message.contains("error")) ++listenRefusals_;
    return;
  }
  const auto found = commitsInFlight_.find(requestId);
  if (found == commitsInFlight_.end()) return;
  WriteRecord& record = ledger_->at(found->second);
  commitsInFlight_.erase(found);
  // A refusal is counted as such; only a commit left without an answer is sent again.
  record.outcome = message.contains("error") ? WriteRecord::refused : WriteRecord::acknowledged;
  record.answeredNs = nowNs();
}

void LoadDevice::onSnapshot(const ParsedSnapshot& snapshot) {
  const std::int64_t now = nowNs();
  if (!listening_) {
    listening_ = true;
    if (lostAtNs_ != 0) outages_.push_back(double(now - lostAtNs_) / 1e6);
    lostAtNs_ = 0;
  } else if (now - lastSnapshotNs_ > longestSilenceNs_) {
    longestSilenceNs_ = now - lastSnapshotNs_;
    longestSilenceEndNs_ = now;
  }
  lastSnapshotNs_ = now;
  // What a device holds is read from each table's count of writes, not from "n": a listener is
  // sent the latest state, and writes to one table need not land in the order they were made
  // (a commit sent again after a lost connection lands after later ones), so a table showing
  // "n" = k says nothing of the writes made before k.
  for (std::size_t j = 0; j < kTables; ++j) {
    const TableState& state = snapshot.tables[j];
    tables_[j] = state;
    ledger_->landed(state.n, state.writes);
    if (state.writes <= reachedCount_[j].load()) continue;
    reached_[j].emplace_back(state.writes, now);
    reachedCount_[j].store(state.writes);
  }
}

}  // namespace quorvel::load

#include "core/ledger/ledger_database.h"

#include "core/ledger/canonical_json.h"
#include "core/ledger/fiscal_event_kinds.h"
#include "core/ledger/ledger_event_hash.h"
#include "core/ledger/ledger_exceptions.h"
#include "core/ledger/ledger_file.h"
#include "core/ledger/ledger_ids.h"
#include "core/ledger/ledger_schema.h"
#include "core/ledger/ledger_statement_values.h"
#include "core/ledger/ledger_time.h"
#include "core/platform/clock.h"

#include <QCoreApplication>
#include <QObject>

#include <atomic>
#include <chrono>

namespace quorvel {
namespace {

std::uint64_t nextFileId() {
  static std::atomic<std::uint64_t> last{0};
  return ++last;
}

constexpr std::string_view kInsertEvent =
    "INSERT INTO fiscal_events (seq, kind, occurred_at, register_id, actor_uid, ref_id, payload, prev_hash, hash) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)";
constexpr std::string_view kHead = "SELECT seq, hash FROM fiscal_events ORDER BY seq DESC LIMIT 1";

}  // namespace

std::unique_ptr<LedgerDatabase> LedgerDatabase::open(const QString& path, const std::string& appVersion,
                                                     const std::string& businessId, const std::string& registerId,
                                                     bool training, const std::optional<LedgerReplacement>& replaces) {
  requireLedgerBusinessId(businessId);
  recoverInterruptedWrite(path);
  checkLedgerFileAt(path, businessId, training);
  try {
    // No busy time-out: BEGIN IMMEDIATE fails at once when another program holds the write lock.
    auto connection = std::make_unique<SqliteDatabase>(
        SqliteDatabase::open(path, SqliteOpenMode::ReadWriteCreate, std::chrono::milliseconds(0)));
    try {
      connection->exec("PRAGMA synchronous = FULL");
      // The file's triggers make every write inside a transaction keep a statement journal. By
      // default SQLite takes it as one 64 KiB block and frees it when the statement ends, and the
      // C library hands that memory back to the system and faults it in again on every sale; kept
      // in memory it grows in small pieces the allocator reuses. Temporary data only (that journal,
      // a large sort): nothing written to the file changes.
      connection->exec("PRAGMA temp_store = MEMORY");
      // The write-ahead journal before anything is written: a crash while a new file gets its
      // schema or identity then leaves an uncommitted tail that every reader ignores, never a
      // rollback journal that only a writer may replay.
      connection->exec("PRAGMA journal_mode = WAL");
      applyLedgerSchema(*connection);
      std::unique_ptr<LedgerDatabase> database(new LedgerDatabase(std::move(connection), registerId));
      try {
        if (database->eventCount() < 1) database->writeIdentity(appVersion, businessId, training, replaces);
        else database->probeWritable();
      } catch (...) {
        database->dispose();
        throw;
      }
      return database;
    } catch (...) {
      if (connection) connection->close();
      throw;
    }
  } catch (const SqliteException& error) {
    if (isLedgerDamage(error)) throw DamagedLedgerFileException("The sales file is damaged.", error);
    throw;
  }
}

LedgerDatabase::LedgerDatabase(std::unique_ptr<SqliteDatabase> connection, std::string registerId)
    : connection_(std::move(connection)),
      registerId_(std::move(registerId)),
      noticeContext_(std::make_unique<QObject>()),
      fileId_(nextFileId()) {
  changes_ = std::make_unique<LedgerChanges>([this](bool listening) { noticesWanted_ = listening; });
  watchRows();
}

LedgerDatabase::~LedgerDatabase() { dispose(); }

void LedgerDatabase::writeIdentity(const std::string& appVersion, const std::string& businessId, bool training,
                                   const std::optional<LedgerReplacement>& replaces) {
  transaction([&] {
    auto insert = prepare("INSERT INTO ledger_meta (key, value) VALUES (?, ?)");
    const auto put = [&insert](std::string_view key, std::string_view value) {
      insert.reset();
      insert.bindAll(key, value).run();
    };
    put("businessId", businessId);
    put("registerId", registerId_);
    put("createdAt", ledgerTimestamp(Clock::current().now()));
    put("createdByAppVersion", appVersion);
    put("schemaVersion", std::to_string(ledgerSchemaVersion()));
    if (training) put("mode", "training");
    if (replaces) put("replaces", replaces->heldFileName);

    nlohmann::ordered_json payload = {{"businessId", businessId},
                                      {"registerId", registerId_},
                                      {"appVersion", appVersion},
                                      {"schemaVersion", ledgerSchemaVersion()}};
    if (training) payload["mode"] = "training";
    if (replaces) {
      payload["replaces"] = replaces->heldFileName;
      payload["actorName"] = replaces->actorName;
    }
    appendEvent(replaces ? std::optional<std::string>(replaces->actorUid) : std::nullopt, fiscal_event_kind::kGenesis,
                payload, businessId);
  });
}

// Writes the value the file already holds, so a file that cannot be written (read-only, locked
// by another program) fails here, at open, and not at the first sale.
void LedgerDatabase::probeWritable() {
  SqliteDatabase& db = *connection_;
  const std::int32_t version = db.userVersion();
  db.exec("BEGIN IMMEDIATE");
  try {
    db.setUserVersion(version);
  } catch (...) {
    if (db.inTransaction()) db.exec("ROLLBACK");
    throw;
  }
  if (db.inTransaction()) db.exec("ROLLBACK");
}

void LedgerDatabase::requireOpen() const {
  if (damaged_) throw DamagedLedgerFileException("The sales file is damaged.");
  if (disposed_) throw StateError("the sales file is closed");
}

void LedgerDatabase::throwDamaged(const SqliteException& error) {
  const bool first = !damaged_;
  damaged_ = true;
  if (first && onDamage_) {
    // After the failed call has returned: the listener closes this file.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [listener = onDamage_, error] { listener(error); },
                              Qt::QueuedConnection);
  }
  throw DamagedLedgerFileException("The sales file is damaged.", error);
}

void LedgerDatabase::refuseAsDamaged(const std::string& what) {
  requireOpen();
  throwDamaged(SqliteException(11 /* SQLITE_CORRUPT */, what));
}

void LedgerDatabase::onDamage(std::function<void(const SqliteException&)> listener) { onDamage_ = std::move(listener); }

SqliteDatabase& LedgerDatabase::connection() {
  requireOpen();
  return *connection_;
}

void LedgerDatabase::afterCommit() {
  const std::vector<std::string> kinds = std::move(*pendingKinds_);
  pendingKinds_.reset();
  for (const auto& kind : kinds) changes_->send("event:" + kind);
}

SqliteStatement& LedgerDatabase::cached(std::string_view sql) {
  auto it = statements_.find(sql);
  if (it == statements_.end()) it = statements_.emplace(std::string(sql), connection_->prepare(sql)).first;
  it->second.reset();
  it->second.clearBindings();
  return it->second;
}

std::int64_t LedgerDatabase::appendEvent(const std::optional<std::string>& actorUid, std::string_view kind,
                                         const nlohmann::ordered_json& payload, std::string_view refId) {
  requireOpen();
  if (!pendingKinds_ || !connection_->inTransaction())
    throw StateError("appendEvent must run inside transaction()");
  if (!payload.is_object()) throw ArgumentError("an event payload is a map");

  std::int64_t seq = 1;
  std::string prevHash(kLedgerGenesisPrevHash);
  {
    auto& head = cached(kHead);
    if (head.step()) {
      seq = head.columnInt64(0) + 1;
      prevHash = head.columnText(1);
    }
    head.reset();
  }
  const std::string occurredAt = ledgerTimestamp(Clock::current().now());
  const std::string canonical = canonicalJson(payload);
  const std::string hash = ledgerEventHash(seq, kind, occurredAt, registerId_, actorUid, refId, canonical, prevHash);

  auto& insert = cached(kInsertEvent);
  insert.bindAll(seq, kind, occurredAt, registerId_, actorUid, refId, canonical, prevHash, hash);
  insert.run();
  insert.reset();
  pendingKinds_->emplace_back(kind);
  return seq;
}

std::vector<LedgerRow> LedgerDatabase::select(std::string_view sql, const std::vector<LedgerValue>& parameters) {
  requireOpen();
  // Stepped to its end before it returns, so one compiled statement per text serves every call.
  auto& statement = cached(sql);
  for (std::size_t i = 0; i < parameters.size(); ++i) bindLedgerValue(statement, int(i) + 1, parameters[i]);
  auto columns = std::make_shared<std::vector<std::string>>();
  for (int c = 0; c < statement.columnCount(); ++c) columns->push_back(statement.columnName(c));
  std::vector<LedgerRow> rows;
  while (statement.step()) {
    std::vector<LedgerValue> values;
    values.reserve(columns->size());
    for (int c = 0; c < int(columns->size()); ++c) values.push_back(ledgerColumnValue(statement, c));
    rows.emplace_back(columns, std::move(values));
  }
  statement.reset();
  return rows;
}

SqliteStatement LedgerDatabase::prepare(std::string_view sql) {
  requireOpen();
  return connection_->prepare(sql);
}

SqliteStatement& LedgerDatabase::statement(std::string_view sql) {
  requireOpen();
  return cached(sql);
}

std::int64_t LedgerDatabase::lastSeq() {
  return select("SELECT COALESCE(MAX(seq), 0) AS s FROM fiscal_events").front().integer("s");
}

std::string LedgerDatabase::headHash() {
  const auto rows = select("SELECT hash FROM fiscal_events ORDER BY seq DESC LIMIT 1");
  return rows.empty() ? std::string(kLedgerGenesisPrevHash) : rows.front().text("hash");
}

std::int64_t LedgerDatabase::eventCount() {
  return select("SELECT COUNT(*) AS n FROM fiscal_events").front().integer("n");
}

std::string LedgerDatabase::genesisHash() {
  const auto rows = select("SELECT hash FROM fiscal_events WHERE seq = 1");
  if (rows.size() != 1) throw StateError("the sales file has no genesis event");
  return rows.front().text("hash");
}

std::optional<std::string> LedgerDatabase::replacesFile() {
  const auto rows = select("SELECT value FROM ledger_meta WHERE key = ?", {std::string("replaces")});
  if (rows.empty()) return std::nullopt;
  return rows.front().optionalText("value");
}

LedgerChangeSubscription LedgerDatabase::listenChanges(LedgerChanges::Listener onNotice,
                                                       LedgerChanges::EndListener onEnd) {
  return changes_->listen(std::move(onNotice), std::move(onEnd));
}

void LedgerDatabase::watchRows() {
  connection_->setUpdateHook([this](SqliteChange, std::string_view, std::string_view table, std::int64_t rowId) {
    rowChanges_.record(table, rowId);
    if (!noticesWanted_) return;
    const bool first = pendingTableNotices_.empty();
    pendingTableNotices_.emplace_back(table);
    if (first)
      QMetaObject::invokeMethod(noticeContext_.get(), [this] { flushTableNotices(); }, Qt::QueuedConnection);
  });
  // Rows a rolled back transaction changed are back as they were, unannounced.
  connection_->setRollbackHook([this] { rowChanges_.forget(); });
}

std::optional<std::vector<std::int64_t>> LedgerDatabase::rowsChangedSince(std::string_view table,
                                                                          const RowChangeMark& mark) {
  requireOpen();
  // The update hook hears only this connection; another one's commit moves the data version.
  auto& version = cached("PRAGMA data_version");
  const std::int64_t now = version.step() ? version.columnInt64(0) : -1;
  version.reset();
  if (dataVersion_ != now) {
    if (dataVersion_) rowChanges_.forget();
    dataVersion_ = now;
  }
  if (mark.file != fileId_) return std::nullopt;
  return rowChanges_.changedSince(table, mark.at);
}

void LedgerDatabase::flushTableNotices() {
  const auto notices = std::move(pendingTableNotices_);
  pendingTableNotices_.clear();
  for (const auto& table : notices) changes_->send(table);
}

void LedgerDatabase::dispose() {
  if (disposed_) return;
  disposed_ = true;
  if (connection_->isOpen()) {
    connection_->setUpdateHook({});
    connection_->setRollbackHook({});
  }
  noticeContext_.reset();
  pendingTableNotices_.clear();
  changes_->close();
  statements_.clear();
  // A damaged file is set aside as it was found: its log is copied beside it, not into it (should
  // SQLite refuse, the log's committed pages go into the file, which loses nothing).
  if (damaged_) connection_->keepWriteAheadLogOnClose();
  connection_->close();
}

}  // namespace quorvel

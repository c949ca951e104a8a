#include "core/data/postgres/postgres_document_storage.h"

#include "core/data/postgres/postgres_connection.h"
#include "core/data/firestore/value_json.h"
#include "core/errors/error_types.h"
#include "core/platform/clock.h"

#include <QCryptographicHash>
#include <QSocketNotifier>
#include <QUuid>

namespace quorvel::cloud {
namespace {

constexpr const char* kDocumentSchema = R"(
CREATE TABLE IF NOT EXISTS documents(path TEXT COLLATE "C" PRIMARY KEY, version BIGINT NOT NULL, data TEXT);
CREATE SEQUENCE IF NOT EXISTS document_versions;
)";

// A notification's payload stays under PostgreSQL's 8000 bytes.
constexpr std::size_t kPayloadBytes = 7000;

StoredVersion storedFromRow(const PostgresRow& row, std::size_t versionColumn) {
  StoredVersion stored;
  stored.version = std::stoll(row.at(versionColumn).value_or("0"));
  // A deleted document keeps its version, so a transaction that saw it missing still notices
  // a create-and-delete in between.
  if (row.at(versionColumn + 1)) stored.data = decodeDocument(*row.at(versionColumn + 1));
  return stored;
}

}  // namespace

PostgresDocumentStorage::PostgresDocumentStorage(const std::string& connection)
    : writer_(PostgresConnection::open(connection)),
      listener_(PostgresConnection::open(connection)),
      instance_(QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString()) {
  const auto rows = writer_->exec("SELECT current_schema()");
  schema_ = rows.empty() ? std::string() : rows.front().at(0).value_or("");
  watchListener();
}

PostgresDocumentStorage::~PostgresDocumentStorage() = default;

void PostgresDocumentStorage::createSchema(const std::string& connection) {
  PostgresConnection::open(connection)->execScript(kDocumentSchema);
}

std::string PostgresDocumentStorage::channelOf(const ResourcePath& path, std::size_t depth) const {
  // Ids may be long or hold any character; a hash keeps the name a short plain identifier, and
  // the schema in it keeps two stores on one database apart.
  std::string key = schema_;
  for (std::size_t i = 0; i < depth && i < path.length(); ++i) key += "/" + path.segments()[i];
  const QByteArray hash = QCryptographicHash::hash(QByteArray::fromStdString(key), QCryptographicHash::Sha256);
  return "quorvel_" + hash.toHex().left(40).toStdString();
}

void PostgresDocumentStorage::listenFor(const ResourcePath& path) {
  if (path.empty()) return;
  const std::string channel = channelOf(path, path.length() >= 2 ? 2 : 1);
  if (listening_.count(channel) && listener_->isOpen()) return;
  listening_.insert(channel);
  try {
    if (listener_->isOpen()) {
      listener_->exec("LISTEN " + listener_->quoteIdentifier(channel));
      return;
    }
  } catch (const CloudException& error) {
    if (error.code() != "unavailable") {
      listening_.erase(channel);
      throw;
    }
  }
  relisten();
}

void PostgresDocumentStorage::relisten() {
  // The database went away: listen again on a new link, to every channel this instance had.
  // The old notifier may be the one whose signal is running.
  if (notifier_) {
    notifier_->setEnabled(false);
    notifier_.release()->deleteLater();
  }
  listener_->reset();
  if (!listener_->isOpen()) throw CloudException("unavailable", "Couldn't reach the cloud database.");
  watchListener();
  for (const auto& known : listening_) listener_->exec("LISTEN " + listener_->quoteIdentifier(known));
}

void PostgresDocumentStorage::scheduleRelisten(std::chrono::milliseconds delay) {
  if (relistenTimer_ && relistenTimer_->isActive()) return;
  relistenTimer_ = Clock::current().startTimer(delay, [this, delay] {
    try {
      relisten();
    } catch (const CloudException&) {
      scheduleRelisten(std::min<std::chrono::milliseconds>(delay * 2, std::chrono::seconds(30)));
      return;
    }
    // What changed while nobody listened is unknown: an empty set asks for everything again.
    if (foreignChanges_) foreignChanges_({});
  });
}

void PostgresDocumentStorage::watchListener() {
  notifier_ = std::make_unique<QSocketNotifier>(qintptr(listener_->socket()), QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { readNotifications(); });
}

std::vector<PostgresRow> PostgresDocumentStorage::read(const std::string& sql,
                                                      const std::vector<std::optional<std::string>>& params) {
  try {
    return writer_->exec(sql, params);
  } catch (const CloudException& error) {
    // A read can be asked again: once more, over a new link, when the old one was lost (the
    // database restarted or failed over).
    if (error.code() != "unavailable") throw;
    writer_->reset();
    return writer_->exec(sql, params);
  }
}

StoredVersion PostgresDocumentStorage::get(const ResourcePath& document) {
  listenFor(document);
  const auto rows = read("SELECT version, data FROM documents WHERE path = $1", {document.toString()});
  return rows.empty() ? StoredVersion{} : storedFromRow(rows.front(), 0);
}

std::vector<std::pair<ResourcePath, StoredVersion>> PostgresDocumentStorage::scan(const ResourcePath& prefix) {
  listenFor(prefix);
  const auto rows = prefix.empty()
                        ? read("SELECT path, version, data FROM documents")
                        // The paths below "a/b" sort from "a/b/" to just before "a/b0".
                        : read("SELECT path, version, data FROM documents WHERE path = $1"
                                        " OR (path >= $1 || '/' AND path < $1 || '0')",
                                        {prefix.toString()});
  std::vector<std::pair<ResourcePath, StoredVersion>> found;
  found.reserve(rows.size());
  for (const auto& row : rows) found.emplace_back(ResourcePath::parse(row.at(0).value_or("")), storedFromRow(row, 1));
  return found;
}

bool PostgresDocumentStorage::commit(const std::map<ResourcePath, std::optional<ValueMap>>& changed,
                                     const std::map<ResourcePath, std::int64_t>& expected) {
  // What each channel is told: this instance (which has told its own listeners already) and
  // the paths, in payloads small enough for NOTIFY.
  std::map<std::string, std::vector<std::string>> payloads;
  for (const auto& [path, data] : changed) {
    for (const std::size_t depth : {std::size_t(1), std::size_t(2)}) {
      auto& chunks = payloads[channelOf(path, depth)];
      const std::string line = "\n" + path.toString();
      if (chunks.empty() || chunks.back().size() + line.size() > kPayloadBytes) chunks.push_back(instance_);
      chunks.back() += line;
    }
  }
  // One statement checks the versions the commit was computed from and, only when all still
  // hold, writes every document and tells the channels; with BEGIN and COMMIT it goes to the
  // database in one round trip. SERIALIZABLE turns a concurrent writer's change between the
  // check and the write into a conflict rather than an overwrite.
  PostgresStatement write;
  const auto placeholder = [&write](std::optional<std::string> value, const char* type) {
    write.params.push_back(std::move(value));
    return "$" + std::to_string(write.params.size()) + "::" + type;
  };
  std::string expectedRows, writtenRows, toldRows;
  for (const auto& [path, version] : expected)
    expectedRows += std::string(expectedRows.empty() ? "" : ", ") + "(" + placeholder(path.toString(), "text") + ", " +
                    placeholder(std::to_string(version), "bigint") + ")";
  for (const auto& [path, data] : changed)
    writtenRows += std::string(writtenRows.empty() ? "" : ", ") + "(" + placeholder(path.toString(), "text") + ", " +
                   placeholder(data ? std::optional<std::string>(encodeDocument(*data)) : std::nullopt, "text") + ")";
  for (const auto& [channel, chunks] : payloads)
    for (const auto& payload : chunks)
      toldRows += std::string(toldRows.empty() ? "" : ", ") + "(" + placeholder(channel, "text") + ", " +
                  placeholder(payload, "text") + ")";
  write.sql = "WITH stale AS (" +
              (expectedRows.empty() ? std::string("SELECT 1 WHERE false")
                                    : "SELECT 1 FROM (VALUES " + expectedRows +
                                          ") AS e(path, version) LEFT JOIN documents d ON d.path = e.path"
                                          " WHERE coalesce(d.version, 0) <> e.version") +
              ")";
  if (!writtenRows.empty())
    write.sql += ", written AS (INSERT INTO documents(path, version, data)"
                 " SELECT w.path, nextval('document_versions'), w.data FROM (VALUES " + writtenRows +
                 ") AS w(path, data) WHERE NOT EXISTS (SELECT 1 FROM stale)"
                 " ON CONFLICT (path) DO UPDATE SET version = excluded.version, data = excluded.data RETURNING 1)";
  if (!toldRows.empty())
    write.sql += ", told AS (SELECT pg_notify(n.channel, n.payload) FROM (VALUES " + toldRows +
                 ") AS n(channel, payload) WHERE NOT EXISTS (SELECT 1 FROM stale))";
  write.sql += std::string(" SELECT EXISTS (SELECT 1 FROM stale)") +
               (writtenRows.empty() ? "" : ", (SELECT count(*) FROM written)") +
               (toldRows.empty() ? "" : ", (SELECT count(*) FROM told)");
  const std::vector<PostgresStatement> statements{{"BEGIN ISOLATION LEVEL SERIALIZABLE", {}}, std::move(write),
                                                  {"COMMIT", {}}};
  std::vector<std::vector<PostgresRow>> answers;
  try {
    try {
      answers = writer_->execPipeline(statements);
    } catch (const CloudException& error) {
      // A link found broken before anything was sent: once more over a new one. One lost on the
      // way is not sent again, as its commit may have landed.
      if (error.code() != "unavailable" || !writer_->lastState().empty()) throw;
      writer_->reset();
      answers = writer_->execPipeline(statements);
    }
  } catch (const CloudException&) {
    if (isPostgresConflict(writer_->lastState())) return false;
    throw;
  }
  // BEGIN, the statement and COMMIT each answered; the statement says whether a version was stale.
  if (answers.size() != 3 || answers[1].empty() || answers[1].front().empty())
    throw CloudException("internal", "The cloud database's answer to a commit could not be read.");
  return answers[1].front().front().value_or("f") != "t";
}

void PostgresDocumentStorage::setForeignChangeHandler(std::function<void(const std::set<ResourcePath>&)> handler) {
  foreignChanges_ = std::move(handler);
}

void PostgresDocumentStorage::readNotifications() {
  std::set<ResourcePath> paths;
  const auto received = listener_->takeNotifications();
  if (!listener_->isOpen()) {
    // A closed link would wake us for ever; the database went away, so listen again as soon as
    // it is back (another instance's commits meanwhile are not told to us).
    notifier_->setEnabled(false);
    scheduleRelisten(std::chrono::milliseconds(200));
  }
  for (const auto& [channel, payload] : received) {
    std::size_t start = payload.find('\n');
    if (start == std::string::npos || payload.compare(0, start, instance_) == 0) continue;
    while (start != std::string::npos) {
      const std::size_t end = payload.find('\n', start + 1);
      const std::string line = payload.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
      if (!line.empty()) paths.insert(ResourcePath::parse(line));
      start = end;
    }
  }
  if (!paths.empty() && foreignChanges_) foreignChanges_(paths);
}

}  // namespace quorvel::cloud

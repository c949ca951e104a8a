#include "core/data/postgres/postgres_document_storage.h"

#include "core/data/postgres/postgres_account_records.h"
#include "core/data/postgres/postgres_connection.h"
#include "core/data/firestore/value_json.h"
#include "core/reporting/error_reporter.h"
#include "core/errors/error_types.h"
#include "core/platform/clock.h"

#include <QCryptographicHash>
#include <QSocketNotifier>
#include <QUuid>

#include <array>
#include <charconv>
#include <string_view>
#include <unordered_map>

namespace quorvel::cloud {
namespace {

constexpr const char* kDocumentSchema = R"(
CREATE TABLE IF NOT EXISTS documents(path TEXT COLLATE "C" PRIMARY KEY, version BIGINT NOT NULL, data TEXT);
CREATE SEQUENCE IF NOT EXISTS document_versions;
CREATE TABLE IF NOT EXISTS applied_commits(id TEXT PRIMARY KEY, at TIMESTAMPTZ NOT NULL DEFAULT now());
CREATE INDEX IF NOT EXISTS applied_commits_by_time ON applied_commits(at);
)";

// A commit as one statement: it checks the versions the commit was computed from (and, in its
// claimed form, the caller's session) and, only when every one still holds, writes the
// documents and marks the session with the commit's token. Its parameters are arrays: the
// expected paths and versions, the written paths and texts (null: deleted); then the token; the
// marked form adds the device's id for the commit, kept with it so a resent commit is not
// applied twice; the claimed form then adds the caller's uid, session hash, e-mail address and
// whether it is verified. A commit without an id runs the form without the mark: the database
// sets up every part of a statement on each run, written to or not.
// The single form serves a commit that writes one document and expects only that document's
// version: its path, expected version and text go as plain values, which spares the database
// unpacking arrays into rows; the token and the rest follow them as above.
// Its rows, told apart by their first column: one 's' with whether every version held and
// whether the claim held; a 'w' with the new version of each written path; when a version
// changed, a 'c' with each document as it is now, so the commit can be computed again without
// reading them. Rows rather than aggregates: the statement runs on every commit, and each
// aggregate or join adds to what the database sets up for it every time.
// The serialisable transaction around it makes a concurrent change it cannot see a conflict.
// Each path is looked up on its own (a join may be planned as a scan of the whole table, which
// would also lock all of it against every other commit).
std::string commitStatement(bool single, bool claimed, bool marked) {
  const int token = single ? 4 : 5;
  const auto param = [](int i) { return "$" + std::to_string(i); };
  const int claimFrom = token + (marked ? 2 : 1);
  const std::string held = claimed ? PostgresAccountRecords::sessionClaimHolds(param(claimFrom), param(claimFrom + 1),
                                                                              param(claimFrom + 2), param(claimFrom + 3))
                                   : std::string("true");
  const std::string fresh =
      single ? R"(coalesce((SELECT d.version FROM documents d WHERE d.path = $1::text COLLATE "C"), 0) = $2::bigint)"
             : R"(NOT EXISTS (SELECT 1 FROM unnest($1::text[], $2::bigint[]) AS e(path, version)
    WHERE coalesce((SELECT d.version FROM documents d WHERE d.path = e.path COLLATE "C"), 0) <> e.version))";
  const std::string rows = single ? "SELECT $1::text, nextval('document_versions'), $3::text"
                                  : "SELECT w.path, nextval('document_versions'), w.data FROM unnest($3::text[], $4::text[]) AS w(path, data)";
  const std::string current =
      single ? R"(SELECT 'c', d.path, d.version, d.data, NULL, NULL, NULL FROM documents d
  WHERE d.path = $1::text COLLATE "C" AND NOT (SELECT fresh FROM ok))"
             : R"(SELECT 'c', q.path, d.version, d.data, NULL, NULL, NULL
  FROM unnest(array_cat($1::text[], $3::text[])) AS q(path),
    LATERAL (SELECT d.version, d.data FROM documents d WHERE d.path = q.path COLLATE "C" LIMIT 1) AS d
  WHERE NOT (SELECT fresh FROM ok))";
  return "WITH ok AS (\n  SELECT " + fresh + " AS fresh,\n  " + held + R"( AS held),
written AS (
  INSERT INTO documents(path, version, data)
  )" + rows + R"(
  WHERE (SELECT fresh AND held FROM ok)
  ON CONFLICT (path) DO UPDATE SET version = excluded.version, data = excluded.data
  RETURNING path, version))" +
         (marked ? ",\nmarked AS (INSERT INTO applied_commits(id) SELECT " + param(token + 1) +
                       "::text WHERE (SELECT fresh AND held FROM ok))"
                 : std::string()) +
         R"(
SELECT 's', NULL::text, NULL::bigint, NULL::text, fresh, held,
  CASE WHEN fresh AND held THEN set_config('quorvel.commit', )" + param(token) + R"(::text, false) END FROM ok
UNION ALL SELECT 'w', path, version, NULL, NULL, NULL, NULL FROM written
UNION ALL )" + current;
}

// What a commit tells the other instances, sent right behind it: the channels and their payloads,
// when the session carries the commit's token ($3), which only a commit that held leaves (a
// transaction that fails takes its settings with it). A transaction of its own, not part of the
// commit's: PostgreSQL holds one lock over every notifying commit until it ends, which inside the
// commit would last through its disk sync and queue every other instance's commits behind it.
constexpr const char* kNotifyStatement =
    "SELECT count(pg_notify(n.channel, n.payload)) FROM unnest($1::text[], $2::text[]) AS n(channel, payload)"
    " WHERE current_setting('quorvel.commit', true) = $3::text";

// A text array's literal: every element quoted, so no text (commas, braces, "NULL") can
// change the array's shape.
std::string postgresArray(const std::vector<std::optional<std::string>>& items) {
  std::string literal = "{";
  for (const auto& item : items) {
    if (literal.size() > 1) literal += ',';
    if (!item) {
      literal += "NULL";
      continue;
    }
    literal += '"';
    for (const char c : *item) {
      if (c == '"' || c == '\\') literal += '\\';
      literal += c;
    }
    literal += '"';
  }
  return literal + "}";
}

// A notification's payload stays under PostgreSQL's 8000 bytes.
constexpr std::size_t kPayloadBytes = 7000;
// Channel names kept at hand (restaurants and their top-level collections).
constexpr std::size_t kRememberedChannels = 4096;
// Documents kept at hand, and the largest kept: a bounded copy, never the whole store.
constexpr std::size_t kRememberedDocuments = 2048;
constexpr std::size_t kRememberedDocumentBytes = 16 * 1024;
// Commits with an id between two sweeps of the old ids.
constexpr std::int64_t kMarkedCommitsBetweenSweeps = 4096;

StoredVersion storedFromRow(const PostgresRow& row, std::size_t versionColumn) {
  StoredVersion stored;
  stored.version = std::stoll(row.at(versionColumn).value_or("0"));
  // A deleted document keeps its version, so a transaction that saw it missing still notices
  // a create-and-delete in between.
  if (row.at(versionColumn + 1)) stored.data = decodeDocument(*row.at(versionColumn + 1));
  return stored;
}

}  // namespace

PostgresDocumentStorage::PostgresDocumentStorage(const std::string& connection, Accounts accounts)
    : writer_(PostgresConnection::open(connection)),
      instance_(QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString()),
      accounts_(accounts),
      queue_(std::make_unique<QObject>()) {
  // The commit statement comes with new arrays every time: planned for its values, it would be
  // planned anew on every commit, which costs more than running it. Every statement on this link
  // looks rows up by key, which one plan serves whatever the values.
  writer_->keepSessionSettings("SET plan_cache_mode = force_generic_plan");
  const auto rows = writer_->exec("SELECT current_schema()");
  schema_ = rows.empty() ? std::string() : rows.front().at(0).value_or("");
  listenedIn_ = writer_->session();
  watchWriter();
  if (accounts_ == Accounts::beside) listenFor(ResourcePath::parse(kAccountChanges));
}

PostgresDocumentStorage::~PostgresDocumentStorage() = default;

void PostgresDocumentStorage::createSchema(const std::string& connection) {
  PostgresConnection::open(connection)->execScript(kDocumentSchema);
}

std::string PostgresDocumentStorage::channelOf(const ResourcePath& path, std::size_t depth) const {
  // Ids may be long or hold any character; a hash keeps the name a short plain identifier, and
  // the schema in it keeps two stores on one database apart.
  std::string key;
  for (std::size_t i = 0; i < depth && i < path.length(); ++i) key += "/" + path.segments()[i];
  // Every read and commit asks for these again: remembered, within a bound.
  if (const auto known = channels_.find(key); known != channels_.end()) return known->second;
  const QByteArray hash =
      QCryptographicHash::hash(QByteArray::fromStdString(schema_ + key), QCryptographicHash::Sha256);
  if (channels_.size() >= kRememberedChannels) channels_.clear();
  return channels_.emplace(std::move(key), "quorvel_" + hash.toHex().left(40).toStdString()).first->second;
}

void PostgresDocumentStorage::listenFor(const ResourcePath& path) {
  if (path.empty()) return;
  const std::string channel = channelOf(path, path.length() >= 2 ? 2 : 1);
  const bool listened = writer_->isOpen() && writer_->session() == listenedIn_;
  if (listening_.count(channel) && listened) return;
  listening_.insert(channel);
  try {
    if (listened) {
      writer_->exec("LISTEN " + writer_->quoteIdentifier(channel));
      heard();
      return;
    }
  } catch (const CloudException& error) {
    heard();
    if (error.code() != "unavailable") {
      listening_.erase(channel);
      throw;
    }
    // The link was lost, though libpq may not have seen it close yet: a new one, as a read does.
    writer_->reset();
  }
  try {
    relisten();
  } catch (const CloudException&) {
    // The read fails with it; the link is tried again meanwhile, so its listeners resume.
    scheduleRelisten(std::chrono::milliseconds(200));
    throw;
  }
}

void PostgresDocumentStorage::relisten() {
  // The old notifier may be the one whose signal is running, and its socket may be gone.
  if (notifier_) {
    notifier_->setEnabled(false);
    notifier_.release()->deleteLater();
  }
  if (!writer_->ensureOpen()) throw CloudException("unavailable", "Couldn't reach the cloud database.");
  const std::uint64_t session = writer_->session();
  std::string listen;
  for (const auto& known : listening_) listen += "LISTEN " + writer_->quoteIdentifier(known) + ";\n";
  // One round trip, however many channels.
  try {
    if (!listen.empty()) writer_->execScript(listen);
  } catch (const CloudException& error) {
    // A link found lost is dropped, so that the next try opens a new one.
    if (error.code() == "unavailable") writer_->reset();
    throw;
  }
  watchWriter();
  const bool fresh = session != listenedIn_;
  listenedIn_ = session;
  heard();
  if (!fresh) return;
  // What changed while this session did not listen is unknown: an empty set asks for everything
  // again, on the event loop (the caller may be in the middle of a read).
  remembered_.clear();
  QMetaObject::invokeMethod(queue_.get(), [this] {
    if (foreignChanges_) foreignChanges_({});
  }, Qt::QueuedConnection);
}

void PostgresDocumentStorage::heard() {
  // Notifications that arrived before a statement's answer were read in with it, and the socket
  // then shows nothing to read: taken here, or they would wait for a next notification that may
  // never come; told on the event loop's next turn, not inside a read whose caller may be a
  // listener. This instance's own are dropped at once: every commit hears itself.
  bool foreign = false;
  for (auto& notification : writer_->notificationsRead()) {
    const std::string& payload = notification.second;
    if (payload.compare(0, payload.find('\n'), instance_) == 0) continue;
    heard_.push_back(std::move(notification));
    foreign = true;
  }
  if (foreign && !hearingQueued_) {
    hearingQueued_ = true;
    QMetaObject::invokeMethod(queue_.get(), [this] {
      hearingQueued_ = false;
      readNotifications();
    }, Qt::QueuedConnection);
  }
  if (writer_->session() == listenedIn_ || relistenQueued_) return;
  // The link opened a new session (the old one was lost, or the database failed over), which
  // listens to nothing yet, on a socket the notifier does not watch.
  if (notifier_) notifier_->setEnabled(false);
  relistenQueued_ = true;
  QMetaObject::invokeMethod(queue_.get(), [this] {
    relistenQueued_ = false;
    if (writer_->session() == listenedIn_ && writer_->isOpen()) return;
    try {
      relisten();
    } catch (const CloudException&) {
      scheduleRelisten(std::chrono::milliseconds(200));
    }
  }, Qt::QueuedConnection);
}

void PostgresDocumentStorage::scheduleRelisten(std::chrono::milliseconds delay) {
  if (relistenTimer_ && relistenTimer_->isActive()) return;
  relistenTimer_ = Clock::current().startTimer(delay, [this, delay] {
    try {
      relisten();
    } catch (const CloudException&) {
      scheduleRelisten(std::min<std::chrono::milliseconds>(delay * 2, std::chrono::seconds(30)));
    }
  });
}

void PostgresDocumentStorage::watchWriter() {
  notifier_ = std::make_unique<QSocketNotifier>(qintptr(writer_->socket()), QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { readNotifications(); });
}

std::vector<PostgresRow> PostgresDocumentStorage::read(const std::string& sql,
                                                      const std::vector<std::optional<std::string>>& params) {
  const Hearing hearing{this};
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
  StoredVersion stored = rows.empty() ? StoredVersion{} : storedFromRow(rows.front(), 0);
  remember(document, stored, rows.empty() || !rows.front().at(1) ? 0 : rows.front().at(1)->size());
  return stored;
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
  for (const auto& row : rows) {
    found.emplace_back(ResourcePath::parse(row.at(0).value_or("")), storedFromRow(row, 1));
    remember(found.back().first, found.back().second, row.at(2) ? row.at(2)->size() : 0);
  }
  return found;
}

bool PostgresDocumentStorage::commit(const std::map<ResourcePath, std::optional<ValueMap>>& changed,
                                     const std::map<ResourcePath, std::int64_t>& expected) {
  return commitWith(changed, expected, nullptr) == CommitOutcome::committed;
}

CommitOutcome PostgresDocumentStorage::commitClaimed(const std::map<ResourcePath, std::optional<ValueMap>>& changed,
                                                     const std::map<ResourcePath, std::int64_t>& expected,
                                                     const SessionClaim& claim) {
  return commitWith(changed, expected, &claim);
}

bool PostgresDocumentStorage::checksSessionClaims() { return accounts_ == Accounts::beside; }

std::pair<PostgresParams, PostgresParams> PostgresDocumentStorage::notificationsOf(const std::set<ResourcePath>& changed) {
  // What each channel is told: this instance (which tells its own listeners itself) and the
  // paths, in payloads small enough for NOTIFY.
  std::map<std::string, std::vector<std::string>> payloads;
  for (const auto& path : changed) {
    for (const std::size_t depth : {std::size_t(1), std::size_t(2)}) {
      auto& chunks = payloads[channelOf(path, depth)];
      const std::string line = "\n" + path.toString();
      if (chunks.empty() || chunks.back().size() + line.size() > kPayloadBytes) chunks.push_back(instance_);
      chunks.back() += line;
    }
  }
  std::pair<PostgresParams, PostgresParams> told;
  for (const auto& [channel, chunks] : payloads)
    for (const auto& payload : chunks) {
      told.first.emplace_back(channel);
      told.second.emplace_back(payload);
    }
  return told;
}

void PostgresDocumentStorage::announceChanged(const std::set<ResourcePath>& changed) {
  for (const auto& path : changed) forget(path);
  const auto [channels, notes] = notificationsOf(changed);
  if (channels.empty()) return;
  read("SELECT count(pg_notify(n.channel, n.payload)) FROM unnest($1::text[], $2::text[]) AS n(channel, payload)",
       {postgresArray(channels), postgresArray(notes)});
}

CommitOutcome PostgresDocumentStorage::commitWith(const std::map<ResourcePath, std::optional<ValueMap>>& changed,
                                                  const std::map<ResourcePath, std::int64_t>& expected,
                                                  const SessionClaim* claim) {
  std::vector<std::optional<std::string>> paths, texts;
  for (const auto& [path, data] : changed) {
    paths.emplace_back(path.toString());
    texts.emplace_back(data ? std::optional<std::string>(encodeDocument(*data)) : std::nullopt);
  }
  std::set<ResourcePath> changedPaths;
  for (const auto& [path, data] : changed) changedPaths.insert(changedPaths.end(), path);
  const auto [channels, notes] = notificationsOf(changedPaths);
  const std::string token = std::to_string(++commits_);
  const bool single = changed.size() == 1 && expected.size() == 1 && expected.begin()->first == changed.begin()->first;
  PostgresParams params;
  if (single) {
    params = {paths.front(), std::to_string(expected.begin()->second), texts.front(), token};
  } else {
    std::vector<std::optional<std::string>> expectedPaths, expectedVersions;
    for (const auto& [path, version] : expected) {
      expectedPaths.emplace_back(path.toString());
      expectedVersions.emplace_back(std::to_string(version));
    }
    params = {postgresArray(expectedPaths), postgresArray(expectedVersions), postgresArray(paths), postgresArray(texts),
              token};
  }
  const bool marked = nextCommitId_.has_value();
  if (marked) params.emplace_back(*std::exchange(nextCommitId_, std::nullopt));
  if (claim) {
    params.emplace_back(claim->uid);
    params.emplace_back(claim->sessionHash);
    params.emplace_back(claim->email);
    params.emplace_back(claim->emailVerified ? "true" : "false");
  }
  // By whether the commit is single, claimed and marked.
  static const auto statements = [] {
    std::array<std::string, 8> made;
    for (int form = 0; form < 8; ++form) made[std::size_t(form)] = commitStatement(form & 4, form & 2, form & 1);
    return made;
  }();
  const std::string& statement = statements[(single ? 4 : 0) + (claim ? 2 : 0) + (marked ? 1 : 0)];
  // BEGIN, the one statement and COMMIT go in one flight: one round trip. When a version
  // changed, the statement writes nothing, and the empty transaction commits. The notifications
  // follow in the same flight, so they are on their way before the commit is answered; the
  // database answers the commit first, and the notifications' own transaction runs while the
  // device is answered.
  const std::vector<PostgresStatement> flight = {{"BEGIN ISOLATION LEVEL SERIALIZABLE", {}},
                                                 {statement, std::move(params)},
                                                 {"COMMIT", {}}};
  std::vector<PostgresStatement> afterwards;
  if (!channels.empty())
    afterwards.push_back({kNotifyStatement, {postgresArray(channels), postgresArray(notes), token}});
  std::vector<PostgresRow> rows;
  const PostgresRow* outcome = nullptr;
  const Hearing hearing{this};
  try {
    auto answers = writer_->execPipeline(flight, afterwards);
    rows = std::move(answers.at(1));
    for (const auto& row : rows)
      if (row.size() == 7 && row[0] == std::optional<std::string>("s")) outcome = &row;
    if (!outcome) throw CloudException("internal", "The cloud database gave no outcome for a commit.");
  } catch (const CloudException&) {
    // What these documents are now is unknown (the flight may have run).
    for (const auto& [path, version] : expected) forget(path);
    for (const auto& [path, data] : changed) forget(path);
    const std::string state = writer_->lastState();
    // A statement refused on a live link leaves the transaction open and failed; a lost link
    // took it with it (and has already been replaced).
    if (!state.empty()) {
      try {
        writer_->exec("ROLLBACK");
      } catch (const CloudException&) {
        // The link is gone; the server rolls the transaction back itself.
      }
    }
    if (isPostgresConflict(state)) return CommitOutcome::changed;
    throw;
  }
  if (outcome->at(4) != std::optional<std::string>("t")) {
    // The documents as the failed transaction saw them; those it did not find are missing.
    for (const auto& [path, version] : expected) remember(path, StoredVersion{}, 0);
    for (const auto& [path, data] : changed) remember(path, StoredVersion{}, 0);
    rememberRows(rows);
    return CommitOutcome::changed;
  }
  if (claim && outcome->at(5) != std::optional<std::string>("t")) return CommitOutcome::claimRefused;
  rememberWritten(changed, rows, paths, texts);
  if (marked && ++markedCommits_ % kMarkedCommitsBetweenSweeps == 0) {
    // A device resends within minutes; a day's ids are more than enough to keep.
    try {
      writer_->exec("DELETE FROM applied_commits WHERE at < now() - interval '1 day'");
    } catch (const CloudException& error) {
      ErrorReporter::deviceLog(QStringLiteral("quorvel-cloud: old commit ids were not swept: %1").arg(QString::fromUtf8(error.what())));
    }
  }
  return CommitOutcome::committed;
}

void PostgresDocumentStorage::markNextCommit(const std::string& id) { nextCommitId_ = id; }

bool PostgresDocumentStorage::committedBefore(const std::string& id) {
  return !read("SELECT 1 FROM applied_commits WHERE id = $1", {id}).empty();
}

std::optional<StoredVersion> PostgresDocumentStorage::remembered(const ResourcePath& document) {
  const auto found = remembered_.find(document);
  // One never seen is guessed missing: the commit's version check finds out when it is not,
  // and brings back what it is. One whose state became unknown (changed elsewhere, a failed
  // flight, too large to keep) is read.
  return found != remembered_.end() ? found->second : StoredVersion{};
}

void PostgresDocumentStorage::remember(const ResourcePath& path, StoredVersion stored, std::size_t textBytes) {
  if (textBytes > kRememberedDocumentBytes) {
    forget(path);
    return;
  }
  if (remembered_.size() >= kRememberedDocuments && !remembered_.count(path)) remembered_.clear();
  remembered_.insert_or_assign(path, std::optional<StoredVersion>(std::move(stored)));
}

void PostgresDocumentStorage::forget(const ResourcePath& path) {
  if (remembered_.size() >= kRememberedDocuments && !remembered_.count(path)) remembered_.clear();
  remembered_.insert_or_assign(path, std::nullopt);
}

void PostgresDocumentStorage::rememberRows(const std::vector<PostgresRow>& rows) {
  try {
    for (const auto& row : rows) {
      if (row.size() != 7 || row[0] != std::optional<std::string>("c") || !row[1] || !row[2]) continue;
      StoredVersion stored;
      stored.version = std::stoll(*row[2]);
      if (row[3]) stored.data = decodeDocument(*row[3]);
      remember(ResourcePath::parse(*row[1]), std::move(stored), row[3] ? row[3]->size() : 0);
    }
  } catch (const std::exception&) {
    // Unreadable: nothing is known of these documents, so they are read again.
    remembered_.clear();
  }
}

void PostgresDocumentStorage::rememberWritten(const std::map<ResourcePath, std::optional<ValueMap>>& changed,
                                              const std::vector<PostgresRow>& rows,
                                              const std::vector<std::optional<std::string>>& paths,
                                              const std::vector<std::optional<std::string>>& texts) {
  // The new version of each written path, as the database gave it back.
  std::unordered_map<std::string_view, std::int64_t> written;
  for (const auto& row : rows) {
    if (row.size() != 7 || row[0] != std::optional<std::string>("w") || !row[1] || !row[2]) continue;
    std::int64_t version = 0;
    const auto [end, error] = std::from_chars(row[2]->data(), row[2]->data() + row[2]->size(), version);
    if (error == std::errc() && end == row[2]->data() + row[2]->size()) written.emplace(*row[1], version);
  }
  std::size_t i = 0;
  for (const auto& [path, data] : changed) {
    const auto found = written.find(*paths.at(i));
    if (found == written.end()) forget(path);
    else remember(path, StoredVersion{data, found->second}, texts.at(i) ? texts.at(i)->size() : 0);
    ++i;
  }
}

void PostgresDocumentStorage::setForeignChangeHandler(std::function<void(const std::set<ResourcePath>&)> handler) {
  foreignChanges_ = std::move(handler);
}

void PostgresDocumentStorage::readNotifications() {
  std::set<ResourcePath> paths;
  auto received = std::exchange(heard_, {});
  for (auto& notification : writer_->takeNotifications()) received.push_back(std::move(notification));
  if (!writer_->isOpen()) {
    // A closed link would wake us for ever; the database went away, so listen again as soon as
    // it is back (another instance's commits meanwhile are not told to us).
    if (notifier_) notifier_->setEnabled(false);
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
  for (const auto& path : paths) forget(path);
  if (!paths.empty() && foreignChanges_) foreignChanges_(paths);
}

}  // namespace quorvel::cloud

#pragma once

#include "core/errors/error_types.h"
#include "core/errors/exceptions.h"
#include "core/ledger/ledger_changes.h"
#include "core/ledger/ledger_file.h"
#include "core/ledger/ledger_row.h"
#include "core/ledger/ledger_row_changes.h"
#include "core/ledger/ledger_transaction.h"
#include "core/platform/sqlite_database.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class QObject;

namespace quorvel {

// Who starts a file that replaces an unreadable, held one; named in its identity and genesis event.
struct LedgerReplacement {
  std::string heldFileName;
  std::string actorName;
  std::string actorUid;
};

// One open read-write connection to one sales file (the real and the training file of a
// restaurant are two). Everything runs synchronously on the UI thread.
//
// For the sales repository, every write follows one pattern:
//
//   const auto order = db.transaction([&] {
//     // 1. re-read what the write depends on, inside the transaction (db.select / db.prepare);
//     //    refuse here with the operation's own text when the state moved meanwhile;
//     // 2. append the fiscal event and keep its seq:
//     const std::int64_t seq = db.appendEvent(uid, fiscal_event_kind::kOrderSubmitted, body, orderId);
//     // 3. write the rows that name the event (submit_seq = seq, ...):
//     db.prepare("INSERT INTO orders (...) VALUES (...)").bindAll(...).run();
//     return stored;
//   });
//
// The file's rules (triggers) refuse any write that breaks them with SQLite's constraint error;
// it propagates, the whole transaction rolls back and nothing of it remains. After the commit the
// change notices go out: a table name for every changed row (delivered through the event loop,
// so a listener never runs inside SQLite), then "event:<kind>" for each appended event, in order.
class LedgerDatabase {
 public:
  // Checks an existing file read-only first (refusals: DamagedLedgerFileException,
  // LedgerMismatchException, the format exceptions), opens it read-write (creating it when
  // missing), applies the schema, writes identity and genesis event into a new file or probes
  // that an existing one can be written, then switches to the write-ahead journal. Every sales
  // file runs with synchronous=FULL, so a committed sale survives a power cut. Any failure closes
  // the connection before the error leaves. Throws StateError for a business id that cannot name
  // a sales folder.
  static std::unique_ptr<LedgerDatabase> open(const QString& path, const std::string& appVersion,
                                              const std::string& businessId, const std::string& registerId,
                                              bool training,
                                              const std::optional<LedgerReplacement>& replaces = std::nullopt);

  ~LedgerDatabase();
  LedgerDatabase(const LedgerDatabase&) = delete;
  LedgerDatabase& operator=(const LedgerDatabase&) = delete;

  // One immediate transaction around `body`; gives the body's result. The body must not wait.
  // Transactions do not nest: calling this inside another fails, and the outer one rolls back.
  template <typename Body>
  auto transaction(Body&& body) -> std::invoke_result_t<Body&> {
    requireOpen();
    if (pendingKinds_) throw StateError("transaction() cannot run inside another transaction");
    pendingKinds_.emplace();
    try {
      if constexpr (std::is_void_v<std::invoke_result_t<Body&>>) {
        runLedgerTransaction(*connection_, body);
        afterCommit();
      } else {
        auto result = runLedgerTransaction(*connection_, body);
        afterCommit();
        return result;
      }
    } catch (const SqliteException& error) {
      pendingKinds_.reset();
      if (isLedgerDamage(error)) throwDamaged(error);
      throw;
    } catch (...) {
      pendingKinds_.reset();
      throw;
    }
  }

  // Appends the next fiscal event, chained to the one before it; only inside transaction().
  // The payload is stored as canonical JSON. Gives the new seq, for the rows that must name it.
  std::int64_t appendEvent(const std::optional<std::string>& actorUid, std::string_view kind,
                           const nlohmann::ordered_json& payload, std::string_view refId);

  // A plain read with positional ("?") or numbered ("?1") parameters; no transaction.
  std::vector<LedgerRow> select(std::string_view sql, const std::vector<LedgerValue>& parameters = {});
  // A statement to bind and run (inside transaction() for writes).
  SqliteStatement prepare(std::string_view sql);
  // The same, compiled once per text and kept for the file's life: for statements every sale
  // runs. Reset, bindings cleared; valid until the next statement() of the same text.
  SqliteStatement& statement(std::string_view sql);

  std::int64_t lastSeq();
  std::string headHash();  // 64 "0" when the file holds no event
  std::int64_t eventCount();
  std::string genesisHash();  // throws StateError unless exactly one genesis row exists
  std::optional<std::string> replacesFile();

  // Change notices: table names as rows change, "event:<kind>" after each commit.
  LedgerChangeSubscription listenChanges(LedgerChanges::Listener onNotice, LedgerChanges::EndListener onEnd = {});

  // For a reader that keeps what it read: where the file's row changes stand now, and later the
  // ids of a table's rows changed since. Nothing when that cannot be told (a mark of another
  // file, a transaction rolled back, another connection wrote the file, or the changes since are
  // too many to keep): the reader then reads everything again.
  struct RowChangeMark {
    std::uint64_t file = 0;
    LedgerRowChanges::Mark at = 0;
  };
  RowChangeMark rowChangeMark() const { return {fileId_, rowChanges_.mark()}; }
  // Tells apart the files opened in this process, however their objects' addresses are reused.
  std::uint64_t fileId() const { return fileId_; }
  std::optional<std::vector<std::int64_t>> rowsChangedSince(std::string_view table, const RowChangeMark& mark);

  // Called once, through the event loop, after a transaction found the file corrupt. From then on
  // every call throws DamagedLedgerFileException: a damaged file is never written into again.
  void onDamage(std::function<void(const SqliteException& cause)> listener);
  bool isDamaged() const { return damaged_; }
  // For a caller that found the file contradicting itself (a row its own events record can't be
  // found): the same road as SQLite's corrupt error. `what` names the damage, never a value.
  [[noreturn]] void refuseAsDamaged(const std::string& what);

  // Where the file's readers send what they read past (a damaged row, a live query that failed):
  // the receiver of whoever opened the file, given the error, its stack and a short context.
  using ProblemReceiver =
      std::function<void(const std::exception_ptr& error, const std::string& stack, const std::string& context)>;
  void setProblemReceiver(ProblemReceiver receiver) { problemReceiver_ = std::move(receiver); }
  const ProblemReceiver& problemReceiver() const { return problemReceiver_; }
  // True the first time `key` is named while this file is open: damage is reported once per open
  // file, and again once the file is opened anew.
  bool firstReportOf(const std::string& key) { return reportedKeys_.insert(key).second; }

  // Closes everything; listeners see the end. A second call does nothing; nothing else may follow.
  void dispose();
  bool isDisposed() const { return disposed_; }

  const std::string& registerId() const { return registerId_; }
  SqliteDatabase& connection();

 private:
  LedgerDatabase(std::unique_ptr<SqliteDatabase> connection, std::string registerId);
  void requireOpen() const;
  [[noreturn]] void throwDamaged(const SqliteException& error);
  void afterCommit();
  void watchRows();
  void flushTableNotices();
  SqliteStatement& cached(std::string_view sql);
  void writeIdentity(const std::string& appVersion, const std::string& businessId, bool training,
                     const std::optional<LedgerReplacement>& replaces);
  void probeWritable();

  std::unique_ptr<SqliteDatabase> connection_;
  std::string registerId_;
  std::optional<std::vector<std::string>> pendingKinds_;  // present only while transaction() runs
  std::map<std::string, SqliteStatement, std::less<>> statements_;
  std::unique_ptr<QObject> noticeContext_;  // queued table notices die with it
  std::vector<std::string> pendingTableNotices_;
  bool noticesWanted_ = false;  // table notices are queued only while someone listens
  const std::uint64_t fileId_;
  LedgerRowChanges rowChanges_;
  std::optional<std::int64_t> dataVersion_;  // as last seen, to tell another connection's writes
  std::unique_ptr<LedgerChanges> changes_;
  std::function<void(const SqliteException&)> onDamage_;
  ProblemReceiver problemReceiver_;
  std::set<std::string> reportedKeys_;
  bool damaged_ = false;
  bool disposed_ = false;
};

}  // namespace quorvel

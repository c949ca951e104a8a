/*
 * Moves the whole account state between memory and the backend file's SQLite tables. Loading fills
 * a State from four tables in turn; saving empties those tables and writes the given State back,
 * so it must be handed the complete state and not just a change. Mails are stored as encoded text,
 * so the encoding used on saving and the decoding used on loading have to change together.
 */
#include "core/data/firebase/backend_file_stores.h"

#include "core/errors/exceptions.h"

namespace quorvel::cloud {

AccountPersistence::State FileAccountPersistence::load() {
  State state;
  auto& database = file_->database();
  auto accounts = database.prepare(
      "SELECT uid, email, password_hash, email_verified, disabled, display_name, created_at FROM accounts");
  while (accounts.step()) {
    AccountRecord account;
    account.uid = accounts.columnText(0);
    account.email = accounts.columnText(1);
    account.passwordHash = accounts.columnText(2);
    account.emailVerified = accounts.columnInt64(3) != 0;
    account.disabled = accounts.columnInt64(4) != 0;
    account.displayName = accounts.columnText(5);
    account.createdAt = Instant::fromMicrosSinceEpoch(accounts.columnInt64(6));
    // The pair builds its key before its value, so the uid is copied before the record is moved
    // from.
    state.accounts.emplace(account.uid, std::move(account));
  }
  auto sessions = database.prepare("SELECT token_hash, uid FROM sessions");
  while (sessions.step()) state.sessions.emplace(sessions.columnText(0), sessions.columnText(1));
  auto codes = database.prepare("SELECT code_hash, uid, mail FROM action_codes");
  while (codes.step()) state.actionCodes.emplace(codes.columnText(0), std::pair(codes.columnText(1), decodeOutboxMail(codes.columnText(2))));
  // Rows have no order of their own; sorting by seq brings the mails back in the order they were
  // saved in.
  auto outbox = database.prepare("SELECT mail FROM outbox ORDER BY seq");
  while (outbox.step()) state.outbox.push_back(decodeOutboxMail(outbox.columnText(0)));
  return state;
}

// Accounts are few; the whole state is written again in one transaction.
void FileAccountPersistence::save(const State& state) {
  auto& database = file_->database();
  database.immediateTransaction([&] {
    database.exec("DELETE FROM accounts; DELETE FROM sessions; DELETE FROM action_codes; DELETE FROM outbox;");
    auto account = database.prepare(
        "INSERT INTO accounts(uid, email, password_hash, email_verified, disabled, display_name, created_at) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    for (const auto& [uid, record] : state.accounts) {
      // The values follow the column list of the INSERT. The creation time goes in as microseconds
      // since the epoch, the unit load() reads back.
      account.bindAll(record.uid, record.email, record.passwordHash, record.emailVerified, record.disabled,
                      record.displayName, record.createdAt.microsSinceEpoch());
      account.run();
    }
    auto session = database.prepare("INSERT INTO sessions(token_hash, uid) VALUES (?1, ?2)");
    for (const auto& [hash, uid] : state.sessions) {
      session.bindAll(hash, uid);
      session.run();
    }
    auto code = database.prepare("INSERT INTO action_codes(code_hash, uid, mail) VALUES (?1, ?2, ?3)");
    for (const auto& [hash, entry] : state.actionCodes) {
      code.bindAll(hash, entry.first, encodeOutboxMail(entry.second));
      code.run();
    }
    auto mail = database.prepare("INSERT INTO outbox(seq, mail) VALUES (?1, ?2)");
    // Numbers come from the position in the outbox and start again at each save: three mails get
    // 1, 2 and 3. They can't clash with earlier rows, because the table was emptied above.
    std::int64_t seq = 0;
    for (const auto& sent : state.outbox) {
      mail.bindAll(++seq, encodeOutboxMail(sent));
      mail.run();
    }
  });
}

}  // namespace quorvel::cloud

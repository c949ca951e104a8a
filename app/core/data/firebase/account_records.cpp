/*
 * Keeps account records in memory and saves them as a whole. Reads and writes work on state_,
 * while saved_ holds the last state that was stored; atomically ties them together by saving after
 * a change or going back on an error. Attempt counts live in a map of their own, outside both
 * saving and undoing.
 */
#include "core/data/firebase/account_records.h"

#include <algorithm>

namespace quorvel::cloud {

StateAccountRecords::StateAccountRecords(std::unique_ptr<AccountPersistence> persistence)
    : persistence_(std::move(persistence)) {
  if (persistence_) saved_ = state_ = persistence_->load();
}

void StateAccountRecords::atomically(const std::function<void()>& change) {
  // A nested call joins the change already running: only the outermost one saves, so the whole
  // group lands in one save.
  if (depth_ > 0) {
    change();
    return;
  }
  ++depth_;
  try {
    change();
    if (persistence_) persistence_->save(state_);
    --depth_;
  } catch (...) {
    // Depth is restored before the error goes on; otherwise later calls would count as nested and
    // never be saved.
    --depth_;
    state_ = saved_;
    throw;
  }
  saved_ = state_;
}

std::optional<AccountRecord> StateAccountRecords::account(const std::string& uid) const {
  const auto found = state_.accounts.find(uid);
  if (found == state_.accounts.end()) return std::nullopt;
  return found->second;
}

// Compares exactly against every account in turn, so the address must already be in its stored
// form.
std::optional<AccountRecord> StateAccountRecords::accountByEmail(const std::string& email) const {
  for (const auto& [uid, account] : state_.accounts)
    if (account.email == email) return account;
  return std::nullopt;
}

void StateAccountRecords::putAccount(const AccountRecord& account) { state_.accounts[account.uid] = account; }
void StateAccountRecords::removeAccount(const std::string& uid) { state_.accounts.erase(uid); }

std::optional<std::string> StateAccountRecords::sessionOwner(const std::string& sessionHash) const {
  const auto found = state_.sessions.find(sessionHash);
  if (found == state_.sessions.end()) return std::nullopt;
  return found->second;
}

void StateAccountRecords::putSession(const std::string& sessionHash, const std::string& uid) {
  state_.sessions[sessionHash] = uid;
}
bool StateAccountRecords::removeSession(const std::string& sessionHash) { return state_.sessions.erase(sessionHash) > 0; }
void StateAccountRecords::removeSessionsOf(const std::string& uid) {
  std::erase_if(state_.sessions, [&](const auto& session) { return session.second == uid; });
}

std::optional<std::pair<std::string, OutboxMail>> StateAccountRecords::actionCode(const std::string& codeHash) const {
  const auto found = state_.actionCodes.find(codeHash);
  if (found == state_.actionCodes.end()) return std::nullopt;
  return found->second;
}

void StateAccountRecords::putActionCode(const std::string& codeHash, const std::string& uid, const OutboxMail& mail) {
  state_.actionCodes[codeHash] = {uid, mail};
}
bool StateAccountRecords::removeActionCode(const std::string& codeHash) { return state_.actionCodes.erase(codeHash) > 0; }
// The uid is the first half of each stored pair, the mail the second.
void StateAccountRecords::removeActionCodesOf(const std::string& uid) {
  std::erase_if(state_.actionCodes, [&](const auto& code) { return code.second.first == uid; });
}

void StateAccountRecords::appendOutbox(const OutboxMail& mail) { state_.outbox.push_back(mail); }

std::optional<AccountRecords::Attempts> StateAccountRecords::attempts(const std::string& key,
                                                                      Instant forgetBefore) const {
  const auto found = attempts_.find(key);
  // An entry last counted exactly at forgetBefore still counts. Older ones are hidden here but
  // stay in the map until addAttempt or clearAttempts deals with them.
  if (found == attempts_.end() || found->second.last < forgetBefore) return std::nullopt;
  return found->second;
}

AccountRecords::Attempts StateAccountRecords::addAttempt(const std::string& key, Instant now, Instant forgetBefore) {
  if (attempts_.size() >= kTrackedAttemptKeys)
    std::erase_if(attempts_, [&](const auto& entry) { return entry.second.last < forgetBefore; });
  // Still full after the forgotten keys went, so a new key displaces the one with the oldest last
  // attempt. A known key adds no entry and displaces nothing.
  if (attempts_.size() >= kTrackedAttemptKeys && !attempts_.count(key))
    attempts_.erase(std::min_element(attempts_.begin(), attempts_.end(), [](const auto& a, const auto& b) {
      return a.second.last < b.second.last;
    }));
  auto& counted = attempts_[key];
  // A new entry starts at count 0 and becomes 1. With count 3 and last at 10:00, a forgetBefore of
  // 9:50 gives 4, and one of 10:05 starts again at 1.
  counted.count = counted.count > 0 && !(counted.last < forgetBefore) ? counted.count + 1 : 1;
  counted.last = now;
  return counted;
}

void StateAccountRecords::clearAttempts(const std::string& key) { attempts_.erase(key); }

}  // namespace quorvel::cloud

/*
 * Keeps e-mail and password accounts on top of an AccountRecords store. Calls normalise and check
 * their input, read records, group related writes in one atomic step, and only then tell the
 * watchers or the mail listener. Signing in yields a refresh token; that token buys short-lived
 * signed ID tokens, and verifying one goes back to the records, so ended sessions and disabled
 * accounts count at once. Sign-in and sign-up are split into begin and finish halves around the
 * slow password hashing, so finish checks again what may have changed meanwhile.
 */
#include "core/data/firebase/account_store.h"

#include "core/data/firebase/account_records.h"

#include "core/errors/error_types.h"
#include "core/errors/exceptions.h"
#include "core/platform/clock.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>

#include <nlohmann/json.hpp>
#include <sodium.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace quorvel::cloud {
namespace {

// Both limits are also spelled out in the error messages below, which must change with them.
constexpr std::size_t kMinimumKeyBytes = 32;
constexpr int kMinimumPasswordLength = 6;

void requireSodium() {
  // sodium_init returns 1 when the library is already running, so only a negative result is a
  // failure and making several stores is fine.
  if (sodium_init() < 0) throw StateError("The password hashing library could not start.");
}

std::string randomHex(std::size_t bytes) {
  std::string raw(bytes, '\0');
  randombytes_buf(raw.data(), raw.size());
  // Two hex digits for each byte: 32 bytes give a 64-character token.
  return QByteArray::fromStdString(raw).toHex().toStdString();
}

std::string base64Of(const unsigned char* bytes, std::size_t size) {
  constexpr int variant = sodium_base64_VARIANT_ORIGINAL_NO_PADDING;
  std::string text(sodium_base64_ENCODED_LEN(size, variant), '\0');
  sodium_bin2base64(text.data(), text.size(), bytes, size, variant);
  // The encoded length counts the closing NUL, which must not end up inside the hash string. A
  // 16-byte salt leaves 22 characters.
  text.resize(std::strlen(text.c_str()));
  return text;
}

// A password hash of the store's cost over a random salt and random hash bytes: checking a
// password against it costs what checking a real one does, and nothing matches it. Made without
// hashing, which would cost tens of milliseconds wherever a store is made (before the till's
// first frame among them). A string the library would not read the same way is refused here,
// since checking against it would fail at once and tell unknown addresses apart.
std::string standInHashFor(const PasswordHashCost& cost) {
  constexpr std::size_t kStoredHashBytes = 32;  // the hash length crypto_pwhash_str writes
  unsigned char salt[crypto_pwhash_SALTBYTES];
  unsigned char hash[kStoredHashBytes];
  randombytes_buf(salt, sizeof salt);
  randombytes_buf(hash, sizeof hash);
  // Argon2's text form gives memory in KiB while the limit is in bytes: 67108864 bytes is written
  // as m=65536.
  const std::string text = "$argon2id$v=19$m=" + std::to_string(cost.memLimit / 1024U) +
                           ",t=" + std::to_string(cost.opsLimit) + ",p=1$" + base64Of(salt, sizeof salt) + "$" +
                           base64Of(hash, sizeof hash);
  // Non-zero covers both failures: a string that does not parse, and one whose cost differs from
  // the one asked for.
  if (crypto_pwhash_str_needs_rehash(text.c_str(), cost.opsLimit, cost.memLimit) != 0)
    throw StateError("The stand-in password hash could not be made.");
  return text;
}

// Account ids: 28 letters and digits.
std::string newUid() {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string uid;
  // The size less one leaves out the array's closing NUL, giving 62 characters to draw from, and
  // randombytes_uniform draws each with equal chance where a plain remainder would favour some.
  for (int i = 0; i < 28; ++i) uid += kAlphabet[randombytes_uniform(sizeof(kAlphabet) - 1)];
  return uid;
}

// Secrets the server keeps only as hashes (refresh sessions, action codes).
std::string secretHash(const std::string& secret) {
  // Unsalted on purpose of lookup: the same secret gives the same hash, so the hash itself is the
  // key under which sessions and codes are found.
  return QCryptographicHash::hash(QByteArray::fromStdString(secret), QCryptographicHash::Sha256).toHex().toStdString();
}

std::string base64Url(const QByteArray& bytes) {
  return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals).toStdString();
}

std::optional<QByteArray> fromBase64Url(const std::string& text) {
  // Without the abort flag Qt skips characters outside the alphabet, and many different texts
  // would decode to the same bytes. With it such a text gives no result.
  const auto decoded = QByteArray::fromBase64Encoding(
      QByteArray::fromStdString(text), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return std::nullopt;
  return decoded.decoded;
}

QByteArray hmac(const std::string& key, const std::string& message) {
  QByteArray mac(crypto_auth_hmacsha256_BYTES, '\0');
  crypto_auth_hmacsha256_state state;
  // The init, update and final calls take a key of any length, unlike libsodium's one-shot
  // function, which reads exactly 32 bytes.
  crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char*>(key.data()), key.size());
  crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(message.data()), message.size());
  crypto_auth_hmacsha256_final(&state, reinterpret_cast<unsigned char*>(mac.data()));
  return mac;
}

std::string normalisedEmail(const std::string& email) {
  std::string text = QString::fromStdString(email).trimmed().toStdString();
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return text;
}

constexpr int kMaximumEmailLength = 254;  // the longest address mail can carry

bool emailSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// One "@" with something before it, and after it two or more dot-separated labels, none empty;
// no white space or control character anywhere. One pass, no backtracking, so any length is safe.
bool emailShaped(const std::string& address) {
  const auto at = address.find('@');
  if (at == 0 || at == std::string::npos || address.find('@', at + 1) != std::string::npos) return false;
  std::size_t labels = 0;
  std::size_t labelLength = 0;
  for (std::size_t i = 0; i < address.size(); ++i) {
    const char c = address[i];
    // No white space, and no control character (a NUL would end the address in a database).
    if (emailSpace(c) || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    // Up to and including the "@" only the character check above applies; labels are counted after
    // it.
    if (i <= at) continue;
    if (c == '.') {
      if (labelLength == 0) return false;
      ++labels;
      labelLength = 0;
    } else {
      ++labelLength;
    }
  }
  return labelLength > 0 && labels + 1 >= 2;
}

// Callers must go on with the returned address, not the one they were given: attempt counters are
// keyed by it. Length is counted in code points, not bytes.
std::string requireEmail(const std::string& email) {
  std::string normalised = normalisedEmail(email);
  // Refused before any look at its shape: an address no mail can carry.
  if (QString::fromStdString(normalised).toUcs4().size() > kMaximumEmailLength || !emailShaped(normalised))
    throw AuthException("invalid-email", "The email address is badly formatted.");
  return normalised;
}

void requireStrongPassword(const std::string& password) {
  // Counted in code points, so six accented letters pass as 6 although they take 12 bytes in
  // UTF-8.
  if (QString::fromStdString(password).toUcs4().size() < kMinimumPasswordLength)
    throw AuthException("weak-password", "Password should be at least 6 characters.");
}

void requireEnabled(const AccountRecord& account) {
  if (account.disabled) throw AuthException("user-disabled", "The user account has been disabled.");
}

AuthException invalidActionCode() {
  return AuthException("invalid-action-code", "The action code is invalid or has already been used.");
}

[[noreturn]] void invalidToken() { throw AuthException("invalid-id-token", "The ID token is not valid."); }

// Splits header.payload.signature at the first and last dot and reads the payload. It checks no
// signature; that is left to the caller, which gets the signed text and the signature through the
// optional pointers. An extra dot lands in the payload piece, where decoding fails.
std::optional<nlohmann::json> tokenPayload(const std::string& idToken, std::string* signedPart, std::string* signature) {
  const auto firstDot = idToken.find('.');
  const auto lastDot = idToken.rfind('.');
  if (firstDot == std::string::npos || firstDot == lastDot) return std::nullopt;
  if (signedPart) *signedPart = idToken.substr(0, lastDot);
  if (signature) *signature = idToken.substr(lastDot + 1);
  const auto payload = fromBase64Url(idToken.substr(firstDot + 1, lastDot - firstDot - 1));
  if (!payload) return std::nullopt;
  // With exceptions turned off, bad JSON comes back as a discarded value, so a garbled token gives
  // no result instead of a parser exception.
  auto json = nlohmann::json::parse(payload->toStdString(), nullptr, false);
  if (json.is_discarded() || !json.is_object()) return std::nullopt;
  return json;
}

}  // namespace

AccountStore::AccountStore(AccountStoreOptions options, std::unique_ptr<AccountPersistence> persistence)
    : AccountStore(std::move(options), std::make_unique<StateAccountRecords>(std::move(persistence)), 0) {}

// Both ways of making a store end here. The unnamed int only tells this constructor from the
// public one.
AccountStore::AccountStore(AccountStoreOptions options, std::unique_ptr<AccountRecords> records, int)
    : options_(std::move(options)), records_(std::move(records)) {
  requireSodium();
  if (options_.tokenSigningKey.size() < kMinimumKeyBytes)
    throw ArgumentError("The token signing key must hold at least 32 bytes.");
  if (options_.hashOpsLimit == 0) options_.hashOpsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
  if (options_.hashMemLimit == 0) options_.hashMemLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;
  standInHash_ = standInHashFor(hashCost());
}

std::shared_ptr<AccountStore> AccountStore::onRecords(AccountStoreOptions options,
                                                      std::unique_ptr<AccountRecords> records) {
  // The constructor is private, so std::make_shared could not reach it.
  return std::shared_ptr<AccountStore>(new AccountStore(std::move(options), std::move(records), 0));
}

// Defined here because the header only declares AccountRecords, and destroying the unique_ptr
// needs the complete type.
AccountStore::~AccountStore() = default;

std::vector<OutboxMail> AccountStore::outbox() const { return records_->outbox(); }

std::string AccountStore::hashPasswordWith(const std::string& password, PasswordHashCost cost) {
  char hash[crypto_pwhash_STRBYTES];
  // Fails mostly when the memory the cost asks for cannot be had. The text written holds the salt
  // and the cost next to the hash.
  if (crypto_pwhash_str(hash, password.data(), password.size(), cost.opsLimit, cost.memLimit) != 0)
    throw AuthException("internal-error", "The password could not be hashed.");
  return hash;
}

std::string AccountStore::hashPassword(const std::string& password) const {
  return hashPasswordWith(password, hashCost());
}

bool AccountStore::passwordMatches(const std::string& passwordHash, const std::string& password) {
  // Salt and cost are read from the stored hash, so passwords hashed at an earlier cost still
  // match after the options change.
  return crypto_pwhash_str_verify(passwordHash.c_str(), password.data(), password.size()) == 0;
}

AccountRecord AccountStore::requireAccount(const std::string& uid) const {
  auto found = records_->account(uid);
  if (!found) throw AuthException("user-not-found", "There is no user record corresponding to this identifier.");
  return std::move(*found);
}

// Both callers run this inside an atomic step. The token itself leaves only in the returned
// session; the records get its hash.
SignedInSession AccountStore::openSession(const AccountRecord& account) {
  SignedInSession session{account, randomHex(32)};
  records_->putSession(secretHash(session.refreshToken), account.uid);
  return session;
}

namespace {

// The line break keeps the parts apart: a checked address can hold no control character, so an
// address with a source never makes the same key as an address alone, even when the source is
// empty.
std::string signInKey(const std::string& address, const std::string& source) {
  return "sign-in\n" + address + "\n" + source;
}
std::string accountMissesKey(const std::string& address) { return "sign-in\n" + address; }
std::string accountsMadeKey(const std::string& source) { return "accounts-made\n" + source; }
std::string resetsToKey(const std::string& address) { return "reset-mails-to\n" + address; }
std::string resetsFromKey(const std::string& source) { return "reset-mails-from\n" + source; }

// 1 s after the free tries, doubling with each miss, up to `longest`.
std::chrono::milliseconds doublingPause(int misses, int free, std::chrono::seconds longest) {
  if (misses < free) return std::chrono::milliseconds(0);
  // Capping the doublings keeps the shift in range however many misses pile up. With 3 free tries
  // and a longest pause of 900 s, 3 misses give 1 s, 5 give 4 s, and 13 give 1024 s, cut to 900 s.
  const int doublings = std::min(misses - free, 20);
  return std::min<std::chrono::milliseconds>(std::chrono::seconds(1LL << doublings), longest);
}

}  // namespace

SignedInSession AccountStore::createAccount(const std::string& email, const std::string& password,
                                            const std::string& source) {
  const std::string address = beginCreateAccount(email, password, source);
  return finishCreateAccount(address, hashPassword(password), source);
}

std::string AccountStore::beginCreateAccount(const std::string& email, const std::string& password,
                                             const std::string& source) {
  // The cheap checks all run before the caller spends a password hash. The address returned is the
  // normalised one and goes to finishCreateAccount as it is.
  std::string address = requireEmail(email);
  requireStrongPassword(password);
  if (options_.accountsPerSourcePerHour > 0) {
    // With a limit of 5, the fifth account in an hour is still made (4 counted so far) and the
    // sixth is refused.
    const auto made = records_->attempts(accountsMadeKey(source), Clock::current().now().minus(std::chrono::hours(1)));
    if (made && made->count >= options_.accountsPerSourcePerHour)
      throw AuthException("too-many-requests", "Too many accounts were made from this address. Try again later.");
  }
  if (accountByEmail(address))
    throw AuthException("email-already-in-use", "The email address is already in use by another account.");
  return address;
}

SignedInSession AccountStore::finishCreateAccount(const std::string& address, const std::string& passwordHash,
                                                  const std::string& source) {
  // Checked again: the address may have been taken while the password was hashed.
  if (accountByEmail(address))
    throw AuthException("email-already-in-use", "The email address is already in use by another account.");
  AccountRecord account;
  do account.uid = newUid();
  while (records_->account(account.uid));
  account.email = address;
  account.passwordHash = passwordHash;
  account.createdAt = Clock::current().now();
  SignedInSession session;
  // The account and its first session are written together, so the caller is not handed a token
  // for an account that was not stored.
  records_->atomically([&] {
    records_->putAccount(account);
    session = openSession(account);
  });
  // Counted only once the account exists, so refused tries do not use up the source's allowance.
  if (options_.accountsPerSourcePerHour > 0)
    records_->addAttempt(accountsMadeKey(source), account.createdAt, account.createdAt.minus(std::chrono::hours(1)));
  return session;
}

SignedInSession AccountStore::signIn(const std::string& email, const std::string& password, const std::string& source) {
  const SignInAttempt attempt = beginSignIn(email, source);
  return finishSignIn(attempt, passwordMatches(attempt.passwordHash, password));
}

SignInAttempt AccountStore::beginSignIn(const std::string& email, const std::string& source) {
  SignInAttempt attempt;
  attempt.address = requireEmail(email);
  attempt.source = source;
  const Instant now = Clock::current().now();
  const Instant forgetBefore = now.minus(kMissesForgottenAfter);
  // After a third miss the pause is 1 s: a try half a second later is refused, one a full second
  // later goes through. A refused try never reaches finishSignIn, so it is not counted and does
  // not lengthen the pause.
  if (const auto misses = records_->attempts(signInKey(attempt.address, source), forgetBefore)) {
    const auto pause = doublingPause(misses->count, kFreeSignInMisses, kLongestSignInPause);
    if (now < misses->last.plus(pause))
      throw AuthException("too-many-requests", "Too many failed sign-ins for this address. Try again later.");
  }
  // The count over all sources only sets a wait and refuses nobody: 20 misses give 1 s, 23 give 8
  // s, and from 24 on the 10 s ceiling holds.
  if (const auto misses = records_->attempts(accountMissesKey(attempt.address), forgetBefore))
    attempt.hold = doublingPause(misses->count, kFreeAccountMisses, kLongestAccountHold);
  attempt.account = accountByEmail(attempt.address);
  attempt.passwordHash = attempt.account ? attempt.account->passwordHash : standInHash_;
  return attempt;
}

SignedInSession AccountStore::finishSignIn(const SignInAttempt& attempt, bool passwordMatched) {
  // One answer for an unknown address and a wrong password, so sign-in does not tell which
  // addresses have accounts.
  if (!attempt.account || !passwordMatched) {
    const Instant now = Clock::current().now();
    const Instant forgetBefore = now.minus(kMissesForgottenAfter);
    // The miss goes to both counters, one behind the pause and one behind the hold. Unknown
    // addresses are counted too, so being slowed down does not show that an account exists.
    records_->addAttempt(signInKey(attempt.address, attempt.source), now, forgetBefore);
    records_->addAttempt(accountMissesKey(attempt.address), now, forgetBefore);
    throw AuthException("invalid-credential", "The email or password is incorrect.");
  }
  // Only this source's misses are cleared. The count for the address as a whole stays until it
  // ages out, so the owner signing in does not reset the slowdown for others guessing at the
  // account.
  records_->clearAttempts(signInKey(attempt.address, attempt.source));
  // The account is read again: it may have been disabled or removed while the password was
  // checked.
  const auto account = records_->account(attempt.account->uid);
  if (!account) throw AuthException("invalid-credential", "The email or password is incorrect.");
  // Asked only after the password matched, so someone without it hears "invalid-credential" and
  // does not learn that the account exists and is disabled.
  requireEnabled(*account);
  SignedInSession session;
  records_->atomically([&] { session = openSession(*account); });
  return session;
}

AccountRecord AccountStore::accountForSession(const std::string& refreshToken) const {
  const auto owner = records_->sessionOwner(secretHash(refreshToken));
  if (!owner)
    throw AuthException("user-token-expired", "The user's credential is no longer valid. The user must sign in again.");
  AccountRecord account = requireAccount(*owner);
  requireEnabled(account);
  return account;
}

void AccountStore::endSession(const std::string& refreshToken) {
  const std::string hash = secretHash(refreshToken);
  // The owner is read before the session goes, as it could not be found by this hash afterwards.
  // An unknown token is no error; there is just nobody to tell.
  const auto owner = records_->sessionOwner(hash);
  records_->atomically([&] { records_->removeSession(hash); });
  if (owner) tellAccountWatchers(*owner);
}

std::string AccountStore::issueIdToken(const std::string& refreshToken) const {
  const AccountRecord account = accountForSession(refreshToken);
  // Token times are whole seconds: issued at 1000 with a lifetime of 3600 s, the token expires at
  // 4600.
  const auto issuedAt = Clock::current().now().millisSinceEpoch() / 1000;
  const nlohmann::json header = {{"alg", "HS256"}, {"typ", "JWT"}};
  const nlohmann::json payload = {{"sub", account.uid},
                                  {"email", account.email},
                                  {"email_verified", account.emailVerified},
                                  // The session behind the token: ending it (sign-out elsewhere,
                                  // a password reset) ends the token's access too.
                                  {"sid", secretHash(refreshToken)},
                                  {"iat", issuedAt},
                                  {"exp", issuedAt + options_.tokenLifetime.count()}};
  // The signature covers the encoded text itself, so verifying needs no rebuilding of the JSON,
  // whose key order or spacing might differ.
  const std::string signedPart = base64Url(QByteArray::fromStdString(header.dump())) + "." +
                                 base64Url(QByteArray::fromStdString(payload.dump()));
  return signedPart + "." + base64Url(hmac(options_.tokenSigningKey, signedPart));
}

RequestAuth AccountStore::verifyIdToken(const std::string& idToken) const { return verifyIdTokenSession(idToken).auth; }

VerifiedToken AccountStore::verifyIdTokenSession(const std::string& idToken) const {
  std::string signedPart, signature;
  const auto payload = tokenPayload(idToken, &signedPart, &signature);
  if (!payload) invalidToken();
  const auto mac = fromBase64Url(signature);
  // The signature is checked before any claim is used. It is always recomputed as HMAC-SHA-256
  // with this store's key; the algorithm named in the token's header is not consulted.
  const QByteArray expected = hmac(options_.tokenSigningKey, signedPart);
  // Sizes are compared first because sodium_memcmp takes one length for both buffers. It runs in
  // constant time, so the time taken does not show how many bytes matched.
  if (!mac || mac->size() != expected.size() ||
      sodium_memcmp(mac->constData(), expected.constData(), std::size_t(expected.size())) != 0)
    invalidToken();
  const auto sub = payload->find("sub");
  const auto exp = payload->find("exp");
  if (sub == payload->end() || !sub->is_string() || exp == payload->end() || !exp->is_number_integer()) invalidToken();
  // The token has expired at the very second it names: with 4600 it is last accepted at 4599.999
  // s.
  if (exp->get<std::int64_t>() * 1000 <= Clock::current().now().millisSinceEpoch())
    throw AuthException("id-token-expired", "The ID token has expired.");
  const auto sid = payload->find("sid");
  // A missing session is not refused yet, so that a deleted or disabled account is reported as
  // such before the session is judged.
  const bool hasSession = sid != payload->end() && sid->is_string();
  // Every request asks this (a repeated commit on PostgreSQL asks it inside its own transaction
  // instead): the account and its session in one question.
  const auto found = records_->accountInSession(sub->get<std::string>(), hasSession ? sid->get<std::string>() : "");
  if (!found) throw AuthException("user-not-found", "There is no user record corresponding to this identifier.");
  const AccountRecord& account = found->account;
  requireEnabled(account);
  if (!hasSession || !found->sessionHeld)
    throw AuthException("user-token-expired", "The user's credential is no longer valid. The user must sign in again.");
  // The e-mail and its verified flag come from the record, not the token, so a change since the
  // token was issued counts at once. Reading sid relies on the hasSession check just above.
  return VerifiedToken{RequestAuth{account.uid, account.email, account.emailVerified}, sid->get<std::string>(),
                       Instant::fromMillisSinceEpoch(exp->get<std::int64_t>() * 1000)};
}

std::optional<Instant> AccountStore::idTokenExpiry(const std::string& idToken) {
  const auto payload = tokenPayload(idToken, nullptr, nullptr);
  if (!payload) return std::nullopt;
  const auto exp = payload->find("exp");
  if (exp == payload->end() || !exp->is_number_integer()) return std::nullopt;
  return Instant::fromMillisSinceEpoch(exp->get<std::int64_t>() * 1000);
}

OutboxMail AccountStore::newActionCode(const std::string& uid, OutboxMail mail) {
  const std::string code = randomHex(24);
  mail.actionCode = code;
  // The code and the outbox entry are stored together, so a mail does not go out with a code the
  // records do not know. Callers tell the listener only after this returns.
  records_->atomically([&] {
    records_->putActionCode(secretHash(code), uid, mail);
    records_->appendOutbox(mail);
  });
  return mail;
}

// A copy of the mail and of the listener: the listener may send mail or replace itself.
int AccountStore::watchAccounts(std::function<void(const std::string& uid)> changed) {
  // Ids count up from 1 and are not handed out again, so a late unwatchAccounts cannot remove
  // somebody else's watcher.
  accountWatchers_.emplace(++nextAccountWatcher_, std::move(changed));
  return nextAccountWatcher_;
}

void AccountStore::unwatchAccounts(int id) { accountWatchers_.erase(id); }

void AccountStore::tellAccountWatchers(const std::string& uid) const {
  // A watcher may stop watching while it is told.
  const auto watchers = accountWatchers_;
  // Walking the copy keeps the loop valid when a watcher removes itself, and the lookup skips one
  // removed earlier in the same round. A watcher added during the round is first told in the next.
  for (const auto& [id, changed] : watchers)
    if (accountWatchers_.count(id)) changed(uid);
}

void AccountStore::tellMailListener(OutboxMail mail) const {
  if (const auto listener = mailListener_) listener(mail);
}

void AccountStore::sendEmailVerification(const std::string& uid) {
  const AccountRecord account = requireAccount(uid);
  requireEnabled(account);
  OutboxMail mail;
  mail.kind = OutboxMail::Kind::verifyEmail;
  mail.to = account.email;
  mail.subject = "Verify your email for Quorvel Till";
  mail.body = "Follow the link to verify your email address " + account.email + ".";
  mail.sentAt = Clock::current().now();
  tellMailListener(newActionCode(uid, std::move(mail)));
}

void AccountStore::sendPasswordReset(const std::string& email, const std::string& source) {
  const std::string address = requireEmail(email);
  // Counted in the records, so the limits hold across every instance on them.
  const Instant now = Clock::current().now();
  const Instant forgetBefore = now.minus(std::chrono::hours(1));
  const auto spent = [&](const std::string& key, int most) {
    const auto sent = records_->attempts(key, forgetBefore);
    return sent && sent->count >= most;
  };
  // Charged before the account is looked up, so asking about unknown addresses uses up the
  // source's allowance too. Without a source only the limit for each address applies.
  if (!source.empty()) {
    if (spent(resetsFromKey(source), kResetMailsPerSourcePerHour)) return;
    records_->addAttempt(resetsFromKey(source), now, forgetBefore);
  }
  const auto account = accountByEmail(address);
  if (!account) throw AuthException("user-not-found", "There is no user record corresponding to this identifier.");
  // The fourth reset within the hour finds 3 counted and returns quietly, so the caller cannot
  // tell it from one that was sent.
  if (spent(resetsToKey(account->email), kResetMailsPerAddressPerHour)) return;
  records_->addAttempt(resetsToKey(account->email), now, forgetBefore);
  OutboxMail mail;
  mail.kind = OutboxMail::Kind::passwordReset;
  mail.to = account->email;
  mail.subject = "Reset your password for Quorvel Till";
  mail.body = "Follow the link to reset the password of " + account->email + ".";
  mail.sentAt = Clock::current().now();
  tellMailListener(newActionCode(account->uid, std::move(mail)));
}

void AccountStore::applyEmailVerification(const std::string& actionCode) {
  const std::string codeHash = secretHash(actionCode);
  const auto found = records_->actionCode(codeHash);
  // The kind is checked so that a password reset code cannot verify an address, nor the other way
  // round in confirmPasswordReset.
  if (!found || found->second.kind != OutboxMail::Kind::verifyEmail) throw invalidActionCode();
  bool accountGone = false;
  records_->atomically([&] {
    // Used once: a code taken meanwhile (by another server) is spent.
    if (!records_->removeActionCode(codeHash)) throw invalidActionCode();
    auto account = records_->account(found->first);
    // Noted and thrown after the step: returning here lets the step end normally with the code
    // removed.
    accountGone = !account;
    if (!account) return;
    account->emailVerified = true;
    records_->putAccount(*account);
  });
  if (accountGone) throw AuthException("user-not-found", "There is no user record corresponding to this identifier.");
  tellAccountWatchers(found->first);
}

void AccountStore::confirmPasswordReset(const std::string& actionCode, const std::string& newPassword) {
  const std::string codeHash = secretHash(actionCode);
  const auto found = records_->actionCode(codeHash);
  if (!found || found->second.kind != OutboxMail::Kind::passwordReset) throw invalidActionCode();
  // Checked before the code is spent, so a password that is too short leaves the code good for
  // another try.
  requireStrongPassword(newPassword);
  // Hashed ahead of the atomic step, which would otherwise stay open for the whole slow
  // computation.
  const std::string newHash = hashPassword(newPassword);
  bool accountGone = false;
  records_->atomically([&] {
    if (!records_->removeActionCode(codeHash)) throw invalidActionCode();
    auto account = records_->account(found->first);
    accountGone = !account;
    if (!account) return;
    account->passwordHash = newHash;
    records_->putAccount(*account);
    // A new password ends every session that signed in with the old one.
    records_->removeSessionsOf(account->uid);
  });
  if (accountGone) throw AuthException("user-not-found", "There is no user record corresponding to this identifier.");
  tellAccountWatchers(found->first);
}

void AccountStore::deleteAccount(const std::string& uid) {
  // Throws for an unknown uid, so deleting twice gives "user-not-found" and tells no watcher the
  // second time.
  requireAccount(uid);
  records_->atomically([&] {
    records_->removeAccount(uid);
    // Its sessions stay known so a device still holding one hears "user-not-found" (and signs
    // out); uids are never reused, so they open nothing.
    records_->removeActionCodesOf(uid);
  });
  tellAccountWatchers(uid);
}

void AccountStore::setDisabled(const std::string& uid, bool disabled) {
  AccountRecord account = requireAccount(uid);
  // Sessions are left in place. They are refused by requireEnabled while the account is disabled
  // and work again once it is enabled.
  account.disabled = disabled;
  records_->atomically([&] { records_->putAccount(account); });
  tellAccountWatchers(uid);
}

std::optional<AccountRecord> AccountStore::account(const std::string& uid) const { return records_->account(uid); }

std::optional<AccountRecord> AccountStore::accountByEmail(const std::string& email) const {
  // Normalised here as well, so outside callers may pass an address as typed; for one that already
  // went through requireEmail it changes nothing.
  return records_->accountByEmail(normalisedEmail(email));
}

}  // namespace quorvel::cloud

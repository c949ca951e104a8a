#include "core/data/firestore/document_store.h"

#include "core/data/firestore/access_rules.h"
#include "core/data/firestore/memory_document_storage.h"
#include "core/errors/error_types.h"
#include "core/platform/clock.h"

#include <algorithm>
#include <limits>

namespace quorvel::cloud {
namespace {

[[noreturn]] void deny() { throw CloudException("permission-denied", "Missing or insufficient permissions."); }

std::size_t encodedSize(const ValueMap& map);

// The stored size of a value, counted the way the server counts it.
std::size_t encodedSize(const Value& value) {
  switch (value.kind()) {
    case Value::Kind::null:
    case Value::Kind::boolean: return 1;
    case Value::Kind::integer:
    case Value::Kind::real:
    case Value::Kind::timestamp: return 8;
    case Value::Kind::text: return value.asText().size() + 1;
    case Value::Kind::array: {
      std::size_t size = 0;
      for (const auto& element : value.asArray()) size += encodedSize(element);
      return size;
    }
    case Value::Kind::map: return encodedSize(value.asMap());
    case Value::Kind::transform: return 8;
  }
  return 0;
}

std::size_t encodedSize(const ValueMap& map) {
  std::size_t size = 0;
  for (const auto& entry : map) size += entry.key.size() + 1 + encodedSize(entry.value);
  return size;
}

Value applyTransform(const FieldTransform& transform, const Value* existing, Instant now) {
  switch (transform.kind) {
    case FieldTransform::Kind::serverTimestamp: return Value(now);
    case FieldTransform::Kind::increment: {
      const Value& by = transform.operands.at(0);
      if (!existing || !existing->isNumber()) return by;
      if (existing->isInteger() && by.isInteger()) {
        const std::int64_t a = existing->asInteger(), b = by.asInteger();
        std::int64_t sum;
        if (__builtin_add_overflow(a, b, &sum))
          sum = b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
        return Value(sum);
      }
      return Value(existing->asNumber() + by.asNumber());
    }
    case FieldTransform::Kind::arrayUnion: {
      ValueArray result = existing && existing->isArray() ? existing->asArray() : ValueArray{};
      for (const auto& element : transform.operands)
        if (std::none_of(result.begin(), result.end(), [&](const Value& v) { return queryEquals(v, element); }))
          result.push_back(element);
      return Value(std::move(result));
    }
    case FieldTransform::Kind::arrayRemove: {
      ValueArray result = existing && existing->isArray() ? existing->asArray() : ValueArray{};
      std::erase_if(result, [&](const Value& v) {
        return std::any_of(transform.operands.begin(), transform.operands.end(),
                           [&](const Value& gone) { return queryEquals(v, gone); });
      });
      return Value(std::move(result));
    }
  }
  return Value();
}

void checkNoTransformInArrays(const Value& value, bool insideArray) {
  if (value.isTransform() && insideArray)
    throw CloudException("invalid-argument", "Field transforms cannot be used inside arrays.");
  if (const auto* map = value.mapOrNull())
    for (const auto& entry : *map) checkNoTransformInArrays(entry.value, insideArray);
  if (const auto* array = value.arrayOrNull())
    for (const auto& element : *array) checkNoTransformInArrays(element, true);
}

// Resolves the transforms of `incoming` against `existing` (the field's current value).
Value resolve(const Value& incoming, const Value* existing, Instant now) {
  if (incoming.isTransform()) return applyTransform(incoming.asTransform(), existing, now);
  if (const auto* map = incoming.mapOrNull()) {
    const ValueMap* before = existing ? existing->mapOrNull() : nullptr;
    ValueMap out;
    for (const auto& entry : *map) out.set(entry.key, resolve(entry.value, before ? before->find(entry.key) : nullptr, now));
    return Value(std::move(out));
  }
  return incoming;
}

// Writes `fields` into `target`; nested maps merge into nested maps.
void mergeInto(ValueMap& target, const ValueMap& fields, Instant now) {
  for (const auto& entry : fields) {
    Value* existing = target.find(entry.key);
    if (entry.value.isMap() && existing && existing->isMap()) {
      ValueMap nested = existing->asMap();
      mergeInto(nested, entry.value.asMap(), now);
      *existing = Value(std::move(nested));
    } else {
      target.set(entry.key, resolve(entry.value, existing, now));
    }
  }
}

}  // namespace

DocumentStore::DocumentStore(std::unique_ptr<DocumentStorage> storage)
    : storage_(storage ? std::move(storage) : std::make_unique<MemoryDocumentStorage>()) {
  // Another server instance's commits reach this instance's listeners as its own do.
  storage_->setForeignChangeHandler([this](const std::set<ResourcePath>& changed) { notify(changed); });
}

DocumentStore::~DocumentStore() { storage_->setForeignChangeHandler(nullptr); }

StoredVersion DocumentStore::adminRead(const ResourcePath& document) const { return storage_->get(document); }

StoredVersion DocumentStore::read(const ResourcePath& document, const MaybeAuth& auth) const {
  if (!document.isDocument()) throw CloudException("invalid-argument", "Not a document path: " + document.toString());
  if (!AccessRules::mayGet(document, auth, [this](const ResourcePath& p) { return adminRead(p).data; })) deny();
  return adminRead(document);
}

std::vector<std::pair<ResourcePath, ValueMap>> DocumentStore::adminQuery(const QuerySpec& spec) const {
  std::vector<std::pair<ResourcePath, ValueMap>> found;
  for (auto& [path, stored] : storage_->scan(spec.collection))
    if (spec.covers(path) && stored.data && spec.matches(*stored.data)) found.emplace_back(path, std::move(*stored.data));
  spec.sortAndLimit(found);
  return found;
}

std::vector<std::pair<ResourcePath, ValueMap>> DocumentStore::query(const QuerySpec& spec, const MaybeAuth& auth) const {
  if (!spec.collection.isCollection()) throw CloudException("invalid-argument", "Not a collection path.");
  if (!AccessRules::mayList(spec, auth, [this](const ResourcePath& p) { return adminRead(p).data; })) deny();
  return adminQuery(spec);
}

std::vector<ResourcePath> DocumentStore::adminListTree(const ResourcePath& path) const {
  std::vector<ResourcePath> found;
  for (const auto& [stored, version] : storage_->scan(path))
    if (version.data) found.push_back(stored);
  std::sort(found.begin(), found.end());
  return found;
}

void DocumentStore::checkListen(const ResourcePath& document, const std::optional<QuerySpec>& query,
                                const MaybeAuth& auth, std::set<ResourcePath>* reads) const {
  const ResourcePath& target = query ? query->collection : document;
  if (refusedPrefix_ && refusedPrefix_->isPrefixOf(target)) deny();
  const auto lookup = [this, reads](const ResourcePath& p) {
    if (reads) reads->insert(p);
    return adminRead(p).data;
  };
  if (query ? !AccessRules::mayList(*query, auth, lookup) : !AccessRules::mayGet(document, auth, lookup)) deny();
}

namespace {
[[noreturn]] void abortChangedTransaction() {
  throw CloudException("aborted", "The transaction's documents changed; try again.");
}
// Rounds of a commit whose documents another writer changed while it was being computed.
constexpr int kCommitRounds = 20;
// Rule documents kept at hand: a restaurant group's member records, never the whole store.
constexpr std::size_t kRuleDocuments = 16384;
}  // namespace

std::optional<StoredVersion> DocumentStore::ruleDocument(const ResourcePath& document) const {
  const auto found = ruleDocuments_.find(document);
  if (found == ruleDocuments_.end()) return std::nullopt;
  return found->second;
}

void DocumentStore::keepRuleDocument(const ResourcePath& document, const StoredVersion& stored) {
  if (ruleDocuments_.size() >= kRuleDocuments && !ruleDocuments_.count(document)) ruleDocuments_.clear();
  ruleDocuments_.insert_or_assign(document, stored);
}

void DocumentStore::commit(const WriteList& writes, const MaybeAuth& auth,
                           const std::map<ResourcePath, std::int64_t>& expectedVersions,
                           const std::optional<CommitId>& commitId) {
  if (forcedConflicts_ > 0 && !expectedVersions.empty()) {
    --forcedConflicts_;
    abortChangedTransaction();
  }
  apply(writes, &auth, expectedVersions, nullptr, commitId);
}

bool DocumentStore::checksSessionClaims() const { return storage_->checksSessionClaims(); }

bool DocumentStore::commitClaimed(const WriteList& writes, const RequestAuth& auth, const SessionClaim& claim,
                                  const std::map<ResourcePath, std::int64_t>& expectedVersions,
                                  const std::optional<CommitId>& commitId) {
  if (forcedConflicts_ > 0 && !expectedVersions.empty()) {
    --forcedConflicts_;
    abortChangedTransaction();
  }
  const MaybeAuth caller = auth;
  return apply(writes, &caller, expectedVersions, &claim, commitId);
}

void DocumentStore::adminCommit(const WriteList& writes) { apply(writes, nullptr, {}, nullptr); }

bool DocumentStore::apply(const WriteList& writes, const MaybeAuth* auth,
                          const std::map<ResourcePath, std::int64_t>& expected, const SessionClaim* claim,
                          const std::optional<CommitId>& commitId) {
  // A device's ids are its account's own: another caller (a stranger too) reusing one neither
  // collides with it nor has its commit taken as written. Server uids hold no "/".
  std::optional<std::string> keptId;
  if (commitId) keptId = (auth && *auth ? (*auth)->uid : std::string()) + "/" + commitId->id;
  // Asked only of a resent commit: a first sending is marked in its own transaction instead.
  if (keptId && commitId->resent && storage_->committedBefore(*keptId)) {
    // The instance that wrote it may have gone before anyone heard: they all hear of it again,
    // which costs them a read at most.
    std::set<ResourcePath> paths;
    for (const auto& write : writes) paths.insert(write.path);
    if (!paths.empty()) {
      storage_->announceChanged(paths);
      notify(paths, nullptr);
    }
    return true;
  }
  if (writes.size() > maxWritesPerCommit)
    throw CloudException("invalid-argument", "Too many writes in one commit (" + std::to_string(writes.size()) + ").");
  for (const auto& write : writes) {
    if (!write.path.isDocument()) throw CloudException("invalid-argument", "Not a document path: " + write.path.toString());
    for (const auto& entry : write.data) checkNoTransformInArrays(entry.value, false);
  }
  // Documents the storage remembers, and the rules' documents kept here, spare a read each: the
  // commit checks their versions like any read's, so a stale one only makes it report a change,
  // and a refusal computed from them is computed again from what is stored before it is given.
  bool fromMemory = true;
  bool remembered = false;
  // The rules' documents this round used, with the versions they had.
  std::map<ResourcePath, std::int64_t> ruleReads;
  const auto lookup = [this, &fromMemory, &remembered, &ruleReads](const ResourcePath& p) -> std::optional<ValueMap> {
    auto kept = fromMemory ? ruleDocument(p) : std::nullopt;
    remembered = remembered || kept.has_value();
    StoredVersion stored = kept ? std::move(*kept) : adminRead(p);
    if (!kept) keepRuleDocument(p, stored);
    ruleReads.emplace(p, stored.version);
    return std::move(stored.data);
  };
  const auto forgetRuleReads = [this, &ruleReads] {
    for (const auto& [path, version] : ruleReads) ruleDocuments_.erase(path);
  };
  // One round more than contention needs: a wrong remembered document costs one.
  for (int round = 0; round <= kCommitRounds; ++round) {
    // A transaction whose reads changed is the caller's to re-run.
    for (const auto& [path, version] : expected) {
      const auto known = fromMemory ? storage_->remembered(path) : std::nullopt;
      if (known && known->version == version) continue;
      if (adminRead(path).version != version) abortChangedTransaction();
    }
    const Instant now = Clock::current().now();
    // The commit is computed from the documents as they are now; the storage writes it only if
    // they still are, so a concurrent writer elsewhere never has its write overwritten unseen.
    std::map<ResourcePath, std::int64_t> basis = expected;
    // Work on copies so that a refused write leaves nothing applied.
    std::map<ResourcePath, std::optional<ValueMap>> working;
    remembered = false;
    ruleReads.clear();
    try {
      for (const auto& write : writes) {
        auto slot = working.find(write.path);
        if (slot == working.end()) {
          auto known = fromMemory ? storage_->remembered(write.path) : std::nullopt;
          remembered = remembered || known.has_value();
          StoredVersion stored = known ? std::move(*known) : adminRead(write.path);
          basis.emplace(write.path, stored.version);  // a transaction's own read stays what it saw
          slot = working.emplace(write.path, std::move(stored.data)).first;
        }
        // Read in place: the slot takes the new document only once the rules have seen both.
        const std::optional<ValueMap>& before = slot->second;
        std::optional<ValueMap> after;
        switch (write.kind) {
          case WriteOperation::Kind::set:
            after = ValueMap{};
            for (const auto& entry : write.data) after->set(entry.key, resolve(entry.value, nullptr, now));
            break;
          case WriteOperation::Kind::merge:
            after = before.value_or(ValueMap{});
            mergeInto(*after, write.data, now);
            break;
          case WriteOperation::Kind::update:
            if (!before) throw CloudException("not-found", "No document to update: " + write.path.toString());
            after = *before;
            for (const auto& entry : write.data) after->set(entry.key, resolve(entry.value, before->find(entry.key), now));
            break;
          case WriteOperation::Kind::remove: break;
        }
        if (after && encodedSize(*after) + write.path.toString().size() + 1 > maxDocumentBytes)
          throw CloudException("invalid-argument", "Document is larger than 1 MiB: " + write.path.toString());
        if (auth && !AccessRules::mayWrite(write.path, before, after, *auth, lookup)) deny();
        slot->second = std::move(after);
      }
    } catch (const CloudException&) {
      if (!remembered) throw;
      fromMemory = false;
      continue;
    }
    // A rule's document the commit also read or wrote must have been seen at one version.
    bool agreed = true;
    for (const auto& [path, version] : ruleReads)
      agreed = basis.emplace(path, version).first->second == version && agreed;
    if (!agreed) {
      forgetRuleReads();
      fromMemory = false;
      continue;
    }
    // A deleted document stays as a version without data, so a transaction that saw it
    // missing notices when it was created and deleted again meanwhile.
    if (keptId) storage_->markNextCommit(*keptId);
    if (claim) {
      const CommitOutcome outcome = storage_->commitClaimed(working, basis, *claim);
      if (outcome == CommitOutcome::claimRefused) return false;
      if (outcome == CommitOutcome::changed) {
        forgetRuleReads();
        continue;
      }
    } else if (!storage_->commit(working, basis)) {
      forgetRuleReads();
      continue;
    }
    std::set<ResourcePath> paths;
    for (const auto& [path, data] : working) paths.insert(path);
    // An empty set would tell watchers that anything may have changed.
    if (!paths.empty()) notify(paths, &working);
    return true;
  }
  throw CloudException("aborted", "The documents kept changing while this was being saved; try again.");
}

void DocumentStore::notify(const std::set<ResourcePath>& changed,
                           const std::map<ResourcePath, std::optional<ValueMap>>* written) {
  // No paths: anything may have changed.
  if (changed.empty()) ruleDocuments_.clear();
  for (const auto& path : changed) ruleDocuments_.erase(path);
  // A watcher may unwatch (or another may be added) while we call them.
  const auto watchers = watchers_;
  for (const auto& [id, watcher] : watchers) {
    if (!watchers_.count(id)) continue;
    if (written && watcher.written) watcher.written(*written);
    else if (watcher.committed) watcher.committed(changed);
  }
}

int DocumentStore::watch(Watcher watcher) {
  watchers_.emplace(++nextWatcher_, std::move(watcher));
  return nextWatcher_;
}

void DocumentStore::unwatch(int id) { watchers_.erase(id); }

void DocumentStore::refuseListeners(ResourcePath prefix) {
  refusedPrefix_ = prefix;
  breakListeners(std::move(prefix), "permission-denied");
}

void DocumentStore::breakListeners(ResourcePath prefix, std::string code) {
  const auto watchers = watchers_;
  for (const auto& [id, watcher] : watchers)
    if (watchers_.count(id) && watcher.listenersBroken) watcher.listenersBroken(prefix, code);
}

}  // namespace quorvel::cloud

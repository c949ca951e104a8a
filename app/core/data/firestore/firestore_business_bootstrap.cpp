/*
 * Sets up a restaurant's documents in stages and gives it a join code. ensureDefaultBusiness reads
 * what exists, turns that into a plan, then awaits one save for the business document, a second
 * for settings, owner member, menu and closing tasks, and last the join code if the plan lacks
 * one. A failed stage stops the later ones, but nothing here undoes those already saved. For the
 * code, drawFreeCandidate proposes one and SaveJoinCode checks it again inside the save;
 * JoinCodeTaken sends runEnsureJoinCode back for another draw.
 */
#include "core/data/firestore/firestore_business_bootstrap.h"

#include "core/data/firestore/business_bootstrap_plan.h"
#include "core/data/firestore/firestore_business_paths.h"
#include "core/data/firestore/join_code.h"
#include "core/data/firestore/starter_menu.h"
#include "core/reporting/error_reporter.h"
#include "core/errors/error_text.h"
#include "core/errors/exceptions.h"

#include <QString>

namespace quorvel {

namespace {

using cloud::FieldValue::serverTimestamp;

// The saved join code is taken by another restaurant: draw again.
class JoinCodeTaken : public std::runtime_error {
 public:
  JoinCodeTaken() : std::runtime_error("the join code belongs to another restaurant") {}
};

cloud::DocumentReference businessDoc(const std::shared_ptr<cloud::CloudClient>& client, const std::string& id) {
  return cloud::FirestoreBusinessPaths(client).business(id);
}

cloud::DocumentReference joinCodeDoc(const std::shared_ptr<cloud::CloudClient>& client, const std::string& code) {
  return cloud::FirestoreBusinessPaths(client).joinCode(code);
}

// Gives bodies that only queue writes the task they must return. Those lambdas stay plain
// functions, so they have finished with their captures by the time they return.
QCoro::Task<void> done() { co_return; }

// An absent text still yields a value, so its key is sent with the merge: a province saved earlier
// is replaced when the new set-up has none, not left standing.
cloud::Value optionalText(const std::optional<std::string>& text) {
  return text ? cloud::Value(*text) : cloud::Value();
}

QCoro::Task<bool> exists(cloud::DocumentReference document) {
  auto read = document.get();
  const auto snapshot = co_await read;
  co_return snapshot.exists();
}

QCoro::Task<std::optional<cloud::Value>> storedJoinCode(cloud::DocumentReference business) {
  auto read = business.get();
  const auto snapshot = co_await read;
  co_return snapshot.get("joinCode");
}

struct SaveJoinCode {
  cloud::DocumentReference business;
  cloud::DocumentReference code;
  std::string businessId;
  std::string businessName;
  std::string candidate;

  // Being a coroutine, this reads its own members again after each await, so the object must
  // outlive the task it returns.
  QCoro::Task<std::string> operator()(SetUpWrite& write) const {
    auto readBusiness = write.read(business);
    const StoredDocument stored = co_await readBusiness;
    // A missing document and a missing field both become a null pointer, leaving hasUsableJoinCode
    // to judge every case.
    const cloud::Value* existing = stored.data ? stored.data->find("joinCode") : nullptr;
    // The business may have gained a code since the plan was made. That code wins: the candidate
    // is dropped, nothing is queued, and the caller receives the stored code.
    if (BusinessBootstrapPlan::hasUsableJoinCode(existing)) co_return existing->asText();
    auto readCode = write.read(code);
    const StoredDocument taken = co_await readCode;
    if (taken.data) {
      const cloud::Value* owner = taken.data->find("businessId");
      // Only a code document naming this same business may be written again. One whose businessId
      // is absent or not text counts as taken, since its owner can't be told.
      if (!owner || !owner->isText() || owner->asText() != businessId) throw JoinCodeTaken();
    }
    // The code document and the business's joinCode field are queued in the same body, after both
    // reads. Splitting them over two saves could leave a code that points to a business which
    // doesn't carry it.
    write.put(code, cloud::ValueMap{
                        {"businessId", businessId}, {"businessName", businessName}, {"createdAt", serverTimestamp()}});
    write.change(business, cloud::ValueMap{{"joinCode", candidate}});
    co_return candidate;
  }
};

}  // namespace

FirestoreBusinessBootstrap::FirestoreBusinessBootstrap(std::shared_ptr<cloud::CloudClient> client, MenuSeed seedMenu,
                                                       std::function<int()> drawDigits)
    : client_(std::move(client)),
      seedMenu_(std::move(seedMenu)),
      drawDigits_(drawDigits ? std::move(drawDigits) : drawJoinCodeDigits) {
  // Checked here because the seed is called only when the main category is missing; otherwise an
  // empty one would show up midway, after the business document was saved.
  if (!seedMenu_) throw ArgumentError("FirestoreBusinessBootstrap: no starter menu seed");
}

cloud::ValueMap FirestoreBusinessBootstrap::initialBusinessData(const std::string& businessId,
                                                                const std::string& name) {
  return cloud::ValueMap{{"id", businessId},
                         {"name", name},
                         {"status", "active"},
                         {"createdAt", serverTimestamp()},
                         {"updatedAt", serverTimestamp()}};
}

cloud::ValueMap FirestoreBusinessBootstrap::ownerMemberData(const std::string& displayName, const std::string& email,
                                                            const std::string& uid) {
  cloud::ValueMap permissions;
  for (const char* name : {"menuWrite", "tablesWrite", "printersWrite", "closingTasksWrite", "settingsWrite"})
    permissions.set(name, true);
  return cloud::ValueMap{{"uid", uid},
                         {"email", email},
                         {"displayName", QString::fromStdString(displayName).trimmed().toStdString()},
                         {"roleId", "owner"},
                         {"role", "Owner"},
                         {"status", "active"},
                         {"permissions", permissions},
                         {"maxDiscountPercent", 100.0},
                         {"joinedAt", serverTimestamp()},
                         {"updatedAt", serverTimestamp()}};
}

QCoro::Task<void> FirestoreBusinessBootstrap::ensureDefaultBusiness(std::shared_ptr<OnlineWriter> writer,
                                                                    DefaultBusiness business) const {
  // Copies of the members are passed by value and live in the coroutine's frame, so the running
  // task doesn't reach back into this object for them.
  return runEnsureDefault(client_, seedMenu_, drawDigits_, std::move(writer), std::move(business));
}

QCoro::Task<void> FirestoreBusinessBootstrap::runEnsureDefault(std::shared_ptr<cloud::CloudClient> client,
                                                               MenuSeed seedMenu,
                                                               std::function<int()> draw,
                                                               std::shared_ptr<OnlineWriter> writer,
                                                               DefaultBusiness business) {
  std::exception_ptr failure;
  try {
    const cloud::FirestoreBusinessPaths paths(client);
    const auto businessRef = paths.business(business.businessId);
    const auto settings = paths.settings(business.businessId);
    const auto categories = paths.categories(business.businessId);
    const auto choices = paths.choices(business.businessId);
    const auto mainCategory = categories.doc(kMainCategoryId);
    const auto closingTasks = paths.closingTasks(business.businessId);

    // Ordinary reads, all started at once.
    auto businessRead = storedJoinCode(businessRef);
    auto businessExists = exists(businessRef);
    auto mainExists = exists(mainCategory);
    auto closingExists = exists(closingTasks);
    const std::optional<cloud::Value> joinCode = co_await std::move(businessRead);
    const bool hasBusiness = co_await std::move(businessExists);
    const bool hasMain = co_await std::move(mainExists);
    const bool hasClosing = co_await std::move(closingExists);
    // The plan is made once, before any write, and both saves and the join code step follow it.
    // The business document written below therefore doesn't change what counts as missing.
    const auto plan = BusinessBootstrapPlan::from(hasBusiness, hasClosing, hasMain, joinCode ? &*joinCode : nullptr);

    const auto data = initialBusinessData(business.businessId, business.businessName);
    OnlineWriter::Body first = [plan, businessRef, data, name = business.businessName](SetUpWrite& write) {
      if (plan.businessMissing) {
        write.put(businessRef, data);
      } else {
        // A business that already exists gets only its name and update time, so a repeated
        // bootstrap doesn't send a new status or createdAt.
        write.merge(businessRef, cloud::ValueMap{{"name", name}, {"updatedAt", serverTimestamp()}});
      }
      return done();
    };
    auto firstSave = writer->saveVoid(std::move(first));
    co_await firstSave;

    const cloud::ValueMap setup{{"countryCode", business.countryCode},
                                {"countryName", business.countryName},
                                {"provinceCode", optionalText(business.provinceCode)},
                                {"provinceName", optionalText(business.provinceName)},
                                {"currencyCode", business.currencyCode},
                                {"currencySymbol", business.currencySymbol},
                                {"taxRate", business.taxRate},
                                {"updatedAt", serverTimestamp()}};
    const auto member = paths.member(business.businessId, business.ownerUid);
    const auto memberData = ownerMemberData(business.ownerDisplayName, business.ownerEmail, business.ownerUid);
    // Captures by value, so the body holds its own references, data and seed function while the
    // writer runs it.
    OnlineWriter::Body second = [=](SetUpWrite& write) {
      write.merge(settings.doc("setup"), setup);
      write.put(member, memberData);
      // Seeding depends on the main category alone: if that document exists, no starter category
      // or choice is added, even when others are gone.
      if (plan.mainCategoryMissing) seedMenu(write, categories, choices);
      if (plan.closingTasksMissing)
        write.put(closingTasks, cloud::ValueMap{{"tasks", cloud::ValueArray{}}, {"updatedAt", serverTimestamp()}});
      return done();
    };
    auto secondSave = writer->saveVoid(std::move(second));
    co_await secondSave;

    if (plan.joinCodeMissing) {
      auto joinCode = runEnsureJoinCode(client, draw, writer, business.businessId, business.businessName);
      co_await joinCode;
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    // The failure is logged and then thrown on, so the caller still learns that the bootstrap did
    // not finish.
    ErrorReporter::deviceLog(QStringLiteral("Firestore business bootstrap failed: ") + errorText(failure));
    std::rethrow_exception(failure);
  }
}

QCoro::Task<std::string> FirestoreBusinessBootstrap::ensureJoinCode(std::shared_ptr<OnlineWriter> writer,
                                                                    std::string businessId,
                                                                    std::string businessName) const {
  return runEnsureJoinCode(client_, drawDigits_, std::move(writer), std::move(businessId), std::move(businessName));
}

QCoro::Task<std::string> FirestoreBusinessBootstrap::drawFreeCandidate(std::shared_ptr<cloud::CloudClient> client,
                                                                       std::function<int()> draw,
                                                                       std::string businessName) {
  // Digits are drawn afresh for each attempt and candidates are read one after another. With a
  // bound of 3, three taken codes end in the StateError.
  for (int attempt = 0; attempt < kJoinCodeDraws; ++attempt) {
    const std::string code = joinCodeFor(businessName, draw());
    auto taken = exists(joinCodeDoc(client, code));
    // Free means only that no document existed at this read; nothing is reserved until
    // SaveJoinCode runs.
    if (!co_await taken) co_return code;
  }
  throw StateError("Couldn't find a free join code for \"" + businessName + "\" after " +
                   std::to_string(kJoinCodeDraws) + " attempts.");
}

QCoro::Task<std::string> FirestoreBusinessBootstrap::runEnsureJoinCode(std::shared_ptr<cloud::CloudClient> client,
                                                                       std::function<int()> draw,
                                                                       std::shared_ptr<OnlineWriter> writer,
                                                                       std::string businessId,
                                                                       std::string businessName) {
  // A code found free can be taken before the save lands; the save then refuses it and a new
  // one is drawn, within the same bound as the draws.
  for (int attempt = 0; attempt < kJoinCodeDraws; ++attempt) {
    // Awaited outside the try, so running out of draws in there ends this loop as well. With a
    // bound of 3, the worst case is three saves, each after up to three reads.
    auto drawn = drawFreeCandidate(client, draw, businessName);
    const std::string candidate = co_await drawn;
    bool taken = false;
    std::string saved;
    // Only JoinCodeTaken leads to a new draw, so the writer must let that type through unchanged.
    // Other errors leave the loop at once and reach the caller.
    try {
      auto save = writer->save(SaveJoinCode{businessDoc(client, businessId), joinCodeDoc(client, candidate),
                                            businessId, businessName, candidate});
      saved = co_await save;
    } catch (const JoinCodeTaken&) {
      taken = true;
    }
    // Returns what the save reported, not the candidate: the two differ when the business already
    // had a usable code.
    if (!taken) co_return saved;
  }
  throw StateError("Couldn't find a free join code for \"" + businessName + "\" after " +
                   std::to_string(kJoinCodeDraws) + " attempts.");
}

}  // namespace quorvel

/*
 * Carries an invite from a drawn code to a membership. The owner's save stores the invite under a
 * free code; the joining person then finds the restaurant, has the code checked and registers.
 * That check only gives early feedback: the invite it returns supplies the email for the login,
 * but the joining's save reads the stored invite again and takes the role from there. Because the
 * login is made before the save, a failed save also has to decide whether the login is deleted or
 * kept.
 */
#include "features/auth/services/invite_service.h"

#include "core/data/firestore/cloud_client.h"
#include "core/data/firestore/firestore_business_paths.h"
#include "core/data/firestore/online_writer.h"
#include "core/data/firestore/tolerant_parse.h"
#include "core/reporting/error_reporter.h"
#include "core/errors/error_types.h"
#include "core/errors/exceptions.h"
#include "core/legal/legal_versions.h"
#include "core/platform/clock.h"
#include "core/providers/process_state.h"
#include "features/auth/models/account_forms.h"
#include "features/auth/models/legal_acceptance.h"
#include "features/auth/models/new_login_fate.h"
#include "features/auth/services/account_setup_gate.h"
#include "features/auth/services/new_logins.h"

#include <QString>

#include <chrono>

namespace quorvel {
namespace {

std::string inviteTrimmed(const std::string& text) { return QString::fromStdString(text).trimmed().toStdString(); }

// Used for invited and joining people alike, in both cases before a code is drawn or a login made.
void refuseBadName(const std::string& name) {
  if (const auto problem = displayNameProblem(QString::fromStdString(name)))
    throw FriendlyMessageException(problem->toStdString());
}

// Rethrows to get at the type; other codes and other exceptions give false. The pointer must not
// be null, so callers test it first.
bool isPermissionDenied(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const CloudException& cloud) {
    return cloud.code() == "permission-denied";
  } catch (...) {
    return false;
  }
}

// The joining's writes, judged against the invite as stored now: one invite makes one member,
// and the role comes from the owner's invite, never from what the device holds.
QCoro::Task<void> joinWrites(SetUpWrite& write, std::shared_ptr<cloud::CloudClient> client, std::string uid,
                             std::string displayName, std::string businessId, std::string inviteCode,
                             std::string email) {
  const cloud::FirestoreBusinessPaths paths(client);
  // The invite code is the document's id within the restaurant's invites, so no query is needed.
  const cloud::DocumentReference inviteDoc = paths.invites(businessId).doc(inviteCode);
  StoredDocument stored;
  std::exception_ptr readFailure;
  try {
    auto reading = write.read(inviteDoc);
    stored = co_await std::move(reading);
  } catch (...) {
    readFailure = std::current_exception();
  }
  // A used or expired invite is no longer readable by the joining person.
  if (readFailure && isPermissionDenied(readFailure)) throw FriendlyMessageException(InviteService::kInvalidInviteMessage);
  // Other read errors pass on unchanged, so a failed connection is not reported to the person as a
  // bad code.
  if (readFailure) std::rethrow_exception(readFailure);
  if (!stored.data) throw FriendlyMessageException(InviteService::kInvalidInviteMessage);
  std::optional<InviteModel> invite;
  // A stored invite that cannot be parsed gets the same message as a missing one.
  try {
    invite = InviteModel::fromMap(*stored.data, inviteCode);
  } catch (...) {
    throw FriendlyMessageException(InviteService::kInvalidInviteMessage);
  }
  // The email passed in is the one the login was just made with, so an invite since changed to
  // another address is refused.
  if (!invite->isPending() || invite->email != email)
    throw FriendlyMessageException(InviteService::kInvalidInviteMessage);

  cloud::ValueMap user{{"uid", uid},
                       {"email", invite->email},
                       {"businessId", invite->businessId},
                       {"displayName", displayName},
                       {"createdAt", cloud::FieldValue::serverTimestamp()}};
  // The acceptance of the legal texts is recorded on the user document only; the member record
  // below goes without it.
  for (const cloud::MapEntry& entry : legalAcceptanceFields()) user.set(entry.key, entry.value);
  // Role, permissions and discount limit are copied from the stored invite, and inviteCode links
  // the member back to it.
  const cloud::ValueMap member{{"uid", uid},
                               {"email", invite->email},
                               {"displayName", displayName},
                               {"roleId", invite->roleId},
                               {"role", invite->roleName},
                               {"status", "unverified"},
                               {"permissions", invite->permissions},
                               {"maxDiscountPercent", invite->maxDiscountPercent},
                               {"inviteCode", inviteCode},
                               {"createdAt", cloud::FieldValue::serverTimestamp()}};
  // Every check above throws before this first put, so a refused joining has written nothing.
  write.put(paths.user(uid), user);
  write.put(paths.member(invite->businessId, uid), member);
  // Part of the same save as the member record, so the invite is not marked used without a member
  // to show for it.
  write.change(inviteDoc, cloud::ValueMap{{"status", "used"},
                                          {"usedByUid", uid},
                                          {"usedAt", cloud::FieldValue::serverTimestamp()}});
}

// A free function taking everything by value: its frame owns the client, logins and writer, and
// does not depend on the InviteService staying alive.
QCoro::Task<void> joinSteps(std::shared_ptr<cloud::CloudClient> client, std::shared_ptr<NewLogins> logins,
                            std::shared_ptr<OnlineWriter> writer, std::string displayName, InviteModel invite,
                            std::string password) {
  // Outside the try: if this fails there is no login to undo, and the error goes straight to the
  // caller.
  auto creating = logins->create(invite.email, password);
  const std::string uid = co_await std::move(creating);

  std::exception_ptr failure;
  try {
    const cloud::DocumentReference user = cloud::FirestoreBusinessPaths(client).user(uid);
    auto saving = writer->saveAndConfirm(
        [client, uid, displayName, invite](SetUpWrite& write) {
          // The strings are copied into the task, but write goes by reference and must stay alive
          // until the task ends.
          return joinWrites(write, client, uid, displayName, invite.businessId, invite.inviteCode, invite.email);
        },
        user);
    co_await std::move(saving);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    auto reporting = ErrorReporter::reportAndWait(failure, QString(), QStringLiteral("staff registration"));
    co_await std::move(reporting);
    // Always false here: a joining has a single save, with no later set-up step that could fail
    // after the records were confirmed.
    switch (newLoginFate(failure, false)) {
      // The member may exist already, so the login is kept; deleting it could leave a member
      // nobody can sign in as.
      case NewLoginFate::keepAndTell: {
        auto leaving = logins->signOut();
        co_await std::move(leaving);
        throw FriendlyMessageException(InviteService::kUnconfirmedJoinMessage);
      }
      case NewLoginFate::serverDecides:
        throw StateError("a joining has no partly-landed state");
      case NewLoginFate::remove: {
        // Kept in a pointer so the report can be awaited outside the catch. Whether or not the
        // deletion works, the caller gets the original failure.
        std::exception_ptr rollbackFailure;
        try {
          auto deleting = logins->deleteCurrent();
          co_await std::move(deleting);
        } catch (...) {
          rollbackFailure = std::current_exception();
        }
        if (rollbackFailure) {
          auto reportingRollback =
              ErrorReporter::reportAndWait(rollbackFailure, QString(), QStringLiteral("staff registration rollback"));
          co_await std::move(reportingRollback);
        }
        std::rethrow_exception(failure);
      }
    }
  }

  // The membership is already saved, so a failed email is reported without failing the joining.
  std::exception_ptr mailFailure;
  try {
    auto sending = logins->sendVerification();
    co_await std::move(sending);
  } catch (...) {
    mailFailure = std::current_exception();
  }
  if (mailFailure) {
    auto reporting = ErrorReporter::reportAndWait(mailFailure, QString(), QStringLiteral("staff verification email"));
    co_await std::move(reporting);
  }
}

}  // namespace

// Draws codes until one has no document. With the first two taken and the third free, it reads
// three times and returns the third. It reserves nothing, so the caller must put the invite
// through the same write.
QCoro::Task<std::string> InviteService::freeInviteCode(SetUpWrite& write, std::shared_ptr<cloud::CloudClient> client,
                                                       std::string businessId) {
  const cloud::CollectionReference invites = cloud::FirestoreBusinessPaths(client).invites(businessId);
  for (int attempt = 0; attempt < kCodeAttempts; ++attempt) {
    const std::string code = drawInviteCode();
    auto reading = write.read(invites.doc(code));
    const StoredDocument stored = co_await std::move(reading);
    // Any existing document counts as taken, whatever its status, so a used or expired invite
    // keeps its code from being drawn again.
    if (!stored.exists) co_return code;
  }
  throw InviteCodeExhausted(kCodeAttempts);
}

QCoro::Task<InviteModel> InviteService::createInvite(SetUpWrite& write, std::shared_ptr<cloud::CloudClient> client,
                                                     std::string businessId, std::string createdByUid,
                                                     std::string email, std::string name, RoleModel role) {
  refuseBadName(name);
  auto drawing = freeInviteCode(write, client, businessId);
  const std::string code = co_await std::move(drawing);
  // Read once for both times, so expiresAt is exactly kLifetimeSeconds after createdAt.
  const Instant now = Clock::current().now();
  // The email is trimmed and lower-cased, the name only trimmed. Role name, permissions and
  // discount limit are copied in, so the invite keeps the terms it was made with even if the role
  // is edited later.
  InviteModel invite{.inviteCode = code,
                     .businessId = businessId,
                     .name = inviteTrimmed(name),
                     .email = QString::fromStdString(email).trimmed().toLower().toStdString(),
                     .roleName = role.name,
                     .roleId = role.roleId,
                     .permissions = role.fullPermissions(),
                     .maxDiscountPercent = role.maxDiscountPercent,
                     .status = "pending",
                     .expiresAt = now.plus(std::chrono::seconds(InviteModel::kLifetimeSeconds)),
                     .createdAt = now,
                     .createdByUid = createdByUid};
  // Goes through the caller's write, so the returned invite should not be handed out until that
  // save has succeeded.
  write.put(cloud::FirestoreBusinessPaths(client).invites(businessId).doc(code), invite.toMap());
  co_return invite;
}

// A malformed code returns nothing without a read, the same answer as an unknown one; read errors
// go to the caller.
QCoro::Task<std::optional<JoinedBusiness>> InviteService::lookupBusiness(std::string typedCode) const {
  const std::optional<std::string> code = joinCodeShape(typedCode);
  if (!code) co_return std::nullopt;
  auto reading = cloud::FirestoreBusinessPaths(client_).joinCode(*code).get();
  const cloud::DocumentSnapshot snapshot = co_await std::move(reading);
  if (!snapshot.data()) co_return std::nullopt;
  co_return JoinedBusiness{cloud::requiredString(*snapshot.data(), "businessId"),
                           cloud::requiredString(*snapshot.data(), "businessName")};
}

QCoro::Task<std::optional<InviteModel>> InviteService::validateInvite(std::string businessId,
                                                                      std::string typedCode) const {
  const std::optional<std::string> code = inviteCodeShape(typedCode);
  // The restaurant id becomes part of a document path, so an empty or invalid one is turned away
  // before the path is built.
  if (!code || businessId.empty() || !cloud::isValidSegment(businessId)) co_return std::nullopt;
  cloud::DocumentSnapshot snapshot;
  std::exception_ptr failure;
  try {
    auto reading = cloud::FirestoreBusinessPaths(client_).invites(businessId).doc(*code).get();
    snapshot = co_await std::move(reading);
  } catch (...) {
    failure = std::current_exception();
  }
  // A refused read gives the same empty answer as a missing invite, while other errors are
  // rethrown so that a failed connection does not look like a wrong code.
  if (failure && isPermissionDenied(failure)) co_return std::nullopt;
  if (failure) std::rethrow_exception(failure);
  if (!snapshot.data()) co_return std::nullopt;
  const cloud::ValueMap data = *snapshot.data();
  const std::string id = *code;
  // The parse helper is given the masked code as the document's name; the full code is used only
  // to build the model.
  std::optional<InviteModel> invite =
      cloud::parseDocOrNull(maskedInviteCode(id), [&] { return InviteModel::fromMap(data, id); }, "invite");
  if (!invite || !invite->isPending()) co_return std::nullopt;
  co_return invite;
}

// Name and privacy version are checked before the gate is raised, so a refusal causes no change
// signal and makes no login.
QCoro::Task<void> InviteService::registerStaff(std::shared_ptr<OnlineWriter> writer, std::string name,
                                               InviteModel invite, std::string password) const {
  refuseBadName(name);
  if (inviteTrimmed(currentPrivacyVersion).empty())
    throw FriendlyMessageException("Tick the box to confirm you have read the Privacy Notice.");
  // The lambda captures copies of the members instead of this, so the steps can outlive the
  // service object. They start only after the count is raised.
  auto held = process_->part<AccountSetupGate>().hold<void>(
      [client = client_, logins = logins_, writer, displayName = inviteTrimmed(name), invite, password] {
        return joinSteps(client, logins, writer, displayName, invite, password);
      });
  co_await std::move(held);
}

// Not a coroutine itself: it hands back the service's task, so results and errors arrive
// unchanged.
QCoro::Task<std::optional<JoinedBusiness>> StaffJoin::lookupBusiness(std::string typedCode) {
  return service_->lookupBusiness(std::move(typedCode));
}

QCoro::Task<std::optional<InviteModel>> StaffJoin::validateInvite(std::string businessId, std::string typedCode) {
  return service_->validateInvite(std::move(businessId), std::move(typedCode));
}

// Adds the bound writer, so the join screen need not know about it.
QCoro::Task<void> StaffJoin::registerStaff(std::string name, InviteModel invite, std::string password) {
  return service_->registerStaff(writer_, std::move(name), std::move(invite), std::move(password));
}

}  // namespace quorvel

/*
 * Carries out the owner's staff changes, most of them as a body run by the online writer. A public
 * method copies the business id, the client and its arguments into a lambda; the body makes its
 * checks, awaits the reads it needs and then puts its changes on the SetUpWrite. Bodies with
 * nothing to await go through runStaffBody. Removal and the join code instead check the connection
 * themselves and go on to a cloud function or the business bootstrap. The owner is told apart by
 * the model's isOwner flag, by comparing a uid with the business id, or by both.
 */
#include "features/settings/data/staff_repository.h"

#include "core/data/business/owner_rule.h"
#include "core/data/firebase/cloud_functions.h"
#include "core/data/firestore/auto_id.h"
#include "core/data/firestore/cloud_client.h"
#include "core/data/firestore/firestore_business_bootstrap.h"
#include "core/data/firestore/firestore_business_paths.h"
#include "core/data/firestore/online_writer.h"
#include "core/data/firestore/tolerant_parse.h"
#include "core/errors/exceptions.h"
#include "features/auth/models/account_forms.h"
#include "features/auth/services/invite_service.h"
#include "features/auth/services/permission_checks.h"

#include <QString>

#include <algorithm>
#include <stdexcept>

namespace quorvel {
namespace {

std::string staffTrimmed(const std::string& text) { return QString::fromStdString(text).trimmed().toStdString(); }

// Throws the form check's own message when it finds a problem. The name is checked as typed;
// callers trim it only when writing.
void refuseStaffName(const std::string& name) {
  if (const auto problem = displayNameProblem(QString::fromStdString(name)))
    throw FriendlyMessageException(problem->toStdString());
}

// Gives an empty string for a missing document, a missing field or a status that isn't text.
// Callers compare with a definite status, so all three cases count as neither "pending" nor
// "unverified".
std::string storedStatus(const StoredDocument& stored) {
  if (!stored.data) return {};
  const cloud::Value* status = stored.data->find("status");
  const std::string* text = status ? status->textOrNull() : nullptr;
  return text ? *text : std::string();
}

// Touches just these two fields; the time is filled in by the server, not taken from this device's
// clock.
cloud::ValueMap statusChange(const char* status) {
  return cloud::ValueMap{{"status", status}, {"updatedAt", cloud::FieldValue::serverTimestamp()}};
}

// Saves a role and copies its new name, permissions and discount limit to the records that hold
// it. Members and invites keep their own copies of these fields, so writing the role alone would
// leave them on the old ones.
QCoro::Task<void> saveRoleBody(SetUpWrite& write, std::shared_ptr<cloud::CloudClient> client, std::string businessId,
                               RoleModel role, std::vector<RoleModel> known) {
  // Checked against the list the caller passed in, before any read from the cloud.
  if (const auto problem = roleNameProblem(role.name, known, role.roleId)) throw FriendlyMessageException(*problem);
  // Everything below uses this tidied copy, so the role and its holders get the same values. A
  // limit of 130 is saved as 100, and -5 as 0.
  const RoleModel saved = role.copyWith(staffTrimmed(role.name), std::clamp(role.maxDiscountPercent, 0.0, 100.0));
  const cloud::FirestoreBusinessPaths paths(client);
  // Holders are matched by role id, not by name, so a renamed role still finds them.
  auto membersQuery = write.queryEqual(paths.members(businessId), "roleId", saved.roleId);
  const QueriedDocuments members = co_await std::move(membersQuery);
  auto invitesQuery = write.queryEqual(paths.invites(businessId), "roleId", saved.roleId);
  const QueriedDocuments invites = co_await std::move(invitesQuery);
  write.put(paths.role(businessId, saved.roleId), saved.toMap());
  const cloud::ValueMap fields = StaffRepository::memberRoleFields(saved);
  for (const auto& [data, id] : members) {
    // The owner's record is passed over even if it carries this role id, so a role edit can't
    // replace the owner's permissions.
    if (isOwnerUid(id, businessId)) continue;
    write.change(paths.member(businessId, id), fields);
  }
  for (const auto& [data, id] : invites) {
    const cloud::Value* status = data.find("status");
    // An invite that is no longer pending, or whose status is missing or not text, keeps the
    // fields it had. The type is tested before the text is read.
    if (!status || !status->isText() || status->asText() != "pending") continue;
    // Invites name the field "roleName" where members use "role", so memberRoleFields can't be
    // reused here.
    write.change(paths.invites(businessId).doc(id),
                 cloud::ValueMap{{"roleName", saved.name},
                                 {"permissions", saved.fullPermissions()},
                                 {"maxDiscountPercent", saved.maxDiscountPercent}});
  }
}

// Refuses in order: a built-in role, a role someone holds, a role a pending invite offers. The
// removal comes last, so no member or pending invite found here is left pointing at a deleted
// role.
QCoro::Task<void> deleteRoleBody(SetUpWrite& write, std::shared_ptr<cloud::CloudClient> client, std::string businessId,
                                 RoleModel role) {
  if (builtinRoleIds().contains(role.roleId)) throw FriendlyMessageException(StaffRepository::kBuiltinRoleRefusal);
  const cloud::FirestoreBusinessPaths paths(client);
  auto membersQuery = write.queryEqual(paths.members(businessId), "roleId", role.roleId);
  const QueriedDocuments members = co_await std::move(membersQuery);
  // The owner isn't counted, so a role id on the owner's record doesn't block the deletion. With
  // three matches, one of them the owner, holders is 2 and the message speaks of 2 people.
  const auto holders = std::count_if(members.begin(), members.end(),
                                     [&](const auto& entry) { return !isOwnerUid(entry.second, businessId); });
  if (holders == 1)
    throw FriendlyMessageException("1 person is on \"" + role.name + "\". Move them to another role first.");
  if (holders > 1)
    throw FriendlyMessageException(std::to_string(holders) + " people are on \"" + role.name +
                                   "\". Move them to another role first.");
  auto invitesQuery = write.queryEqual(paths.invites(businessId), "roleId", role.roleId);
  const QueriedDocuments invites = co_await std::move(invitesQuery);
  // Only pending invites hold the role back; one with another status, or none, does not.
  const bool waiting = std::any_of(invites.begin(), invites.end(), [](const auto& entry) {
    const cloud::Value* status = entry.first.find("status");
    return status && status->isText() && status->asText() == "pending";
  });
  if (waiting)
    throw FriendlyMessageException("An invite is still waiting for \"" + role.name +
                                   "\". Let it expire or cancel it first.");
  write.remove(paths.role(businessId, role.roleId));
}

// Moves a member from "unverified" to "active". A record that no longer exists reads as an empty
// status and gets the same refusal as one already approved.
QCoro::Task<void> approveBody(SetUpWrite& write, std::shared_ptr<cloud::CloudClient> client, std::string businessId,
                              MemberModel member) {
  const cloud::DocumentReference document = cloud::FirestoreBusinessPaths(client).member(businessId, member.uid);
  auto reading = write.read(document);
  const StoredDocument stored = co_await std::move(reading);
  // Judged on the stored record: another till may have changed it since this list was drawn.
  if (member.isOwner || isOwnerUid(member.uid, businessId) || storedStatus(stored) != "unverified")
    throw FriendlyMessageException(StaffRepository::kOnlyWaitingApproved);
  write.change(document, statusChange("active"));
}

// Switches a member between "active" and "inactive". The owner is refused before anything is read.
QCoro::Task<void> setActiveBody(SetUpWrite& write, std::shared_ptr<cloud::CloudClient> client, std::string businessId,
                                bool active, MemberModel member) {
  if (member.isOwner || isOwnerUid(member.uid, businessId)) throw FriendlyMessageException(StaffRepository::kOwnerNotOff);
  const cloud::DocumentReference document = cloud::FirestoreBusinessPaths(client).member(businessId, member.uid);
  auto reading = write.read(document);
  const StoredDocument stored = co_await std::move(reading);
  // Refused in both directions: turning on an unverified member here would skip approval, and
  // turning one off would lose the mark that approval looks for.
  if (storedStatus(stored) == "unverified") throw FriendlyMessageException(StaffRepository::kApproveFirst);
  write.change(document, statusChange(active ? "active" : "inactive"));
}

QCoro::Task<void> cancelInviteBody(SetUpWrite& write, std::shared_ptr<cloud::CloudClient> client,
                                   std::string businessId, InviteModel invite) {
  // The caller's copy is enough to refuse early without a read; a pending one is still checked
  // against the stored invite below.
  if (invite.status != "pending") throw FriendlyMessageException(StaffRepository::kInviteUsed);
  const cloud::DocumentReference document = cloud::FirestoreBusinessPaths(client).invites(businessId).doc(invite.inviteCode);
  auto reading = write.read(document);
  const StoredDocument stored = co_await std::move(reading);
  // An invite used or deleted in the meantime ends here, the deleted one because its missing
  // document gives an empty status.
  if (storedStatus(stored) != "pending") throw FriendlyMessageException(StaffRepository::kInviteUsed);
  write.remove(document);
}

// Runs a body's synchronous part inside the task, so its refusal travels as the task's failure.
QCoro::Task<void> runStaffBody(std::function<void()> body) {
  body();
  co_return;
}

// The removal itself is done by the "removeStaffMember" cloud function, not by writes from here.
// The shared pointers are held by value, so the task doesn't depend on the repository staying
// alive.
QCoro::Task<void> removeMember(std::shared_ptr<OnlineWriter> writer, std::shared_ptr<CloudFunctions> functions,
                               std::string businessId, MemberModel member) {
  auto online = writer->ensureOnline();
  co_await std::move(online);
  // Must stay ahead of the call, so that the owner's uid is never sent for removal.
  if (member.isOwner || isOwnerUid(member.uid, businessId)) throw FriendlyMessageException(StaffRepository::kOwnerNotRemoved);
  auto calling = functions->call("removeStaffMember", nlohmann::json{{"uid", member.uid}},
                                 QString::fromUtf8(StaffRepository::kRemoveFallback));
  co_await std::move(calling);
}

// Needs the business document first, because the bootstrap is given the restaurant's name along
// with its id. A missing document is thrown as a plain runtime error, not as a friendly refusal.
QCoro::Task<std::string> ensureStaffJoinCode(std::shared_ptr<OnlineWriter> writer,
                                             std::shared_ptr<cloud::CloudClient> client, std::string businessId) {
  auto online = writer->ensureOnline();
  co_await std::move(online);
  auto reading = cloud::FirestoreBusinessPaths(client).business(businessId).get();
  const cloud::DocumentSnapshot business = co_await std::move(reading);
  if (!business.data()) throw std::runtime_error("No business document exists for " + businessId + ".");
  const std::string name = cloud::requiredString(*business.data(), "name");
  // Only the join code is asked of the bootstrap here: it never seeds a menu on this path.
  const FirestoreBusinessBootstrap bootstrap(
      client, [](SetUpWrite&, const cloud::CollectionReference&, const cloud::CollectionReference&) {});
  auto ensuring = bootstrap.ensureJoinCode(writer, businessId, name);
  // Awaited here rather than handed back as a task: bootstrap is a local of this coroutine and has
  // to live until the code is ready.
  co_return co_await std::move(ensuring);
}

}  // namespace

// Shared by saveRole and assignRole so that a member's record has the same shape whichever one
// wrote it. Values are taken as given; trimming and clamping happen in saveRoleBody.
cloud::ValueMap StaffRepository::memberRoleFields(const RoleModel& role) {
  return cloud::ValueMap{{"roleId", role.roleId},
                         {"role", role.name},
                         {"permissions", role.fullPermissions()},
                         {"maxDiscountPercent", role.maxDiscountPercent}};
}

QCoro::Task<void> StaffRepository::saveRole(RoleModel role, std::vector<RoleModel> knownRoles) {
  return writer_->saveVoid([client = client_, id = businessId_, role, knownRoles](SetUpWrite& write) {
    return saveRoleBody(write, client, id, role, knownRoles);
  });
}

QCoro::Task<void> StaffRepository::deleteRole(RoleModel role) {
  return writer_->saveVoid(
      [client = client_, id = businessId_, role](SetUpWrite& write) { return deleteRoleBody(write, client, id, role); });
}

QCoro::Task<void> StaffRepository::assignRole(MemberModel member, RoleModel role) {
  return writer_->saveVoid([client = client_, id = businessId_, member, role](SetUpWrite& write) {
    // Copies everything but write, which is borrowed. The body has no suspension point, so write
    // is used only while this call runs.
    return runStaffBody([=, &write] {
    if (member.isOwner) throw FriendlyMessageException(kOwnerHasNoRole);
    write.change(cloud::FirestoreBusinessPaths(client).member(id, member.uid), memberRoleFields(role));
    });
  });
}

QCoro::Task<void> StaffRepository::approve(MemberModel member) {
  return writer_->saveVoid(
      [client = client_, id = businessId_, member](SetUpWrite& write) { return approveBody(write, client, id, member); });
}

QCoro::Task<void> StaffRepository::setActive(bool active, MemberModel member) {
  return writer_->saveVoid([client = client_, id = businessId_, active, member](SetUpWrite& write) {
    return setActiveBody(write, client, id, active, member);
  });
}

// Renames someone other than the owner, and only the owner may do it. The reader is called when
// the body runs, so the right is judged on the member signed in then.
QCoro::Task<void> StaffRepository::rename(MemberModel member, std::string newName) {
  return writer_->saveVoid([client = client_, id = businessId_, reader = member_, member, newName](SetUpWrite& write) {
    return runStaffBody([=, &write] {
    requireOwner(reader(), "change someone's name");
    // The owner's own name has a separate route, setOwnName.
    if (member.isOwner || isOwnerUid(member.uid, id)) throw FriendlyMessageException(kOwnNameInSettings);
    refuseStaffName(newName);
    write.change(cloud::FirestoreBusinessPaths(client).member(id, member.uid),
                 cloud::ValueMap{{"displayName", staffTrimmed(newName)},
                                 {"updatedAt", cloud::FieldValue::serverTimestamp()}});
    });
  });
}

QCoro::Task<void> StaffRepository::setOwnName(std::string newName) {
  return writer_->saveVoid([client = client_, id = businessId_, reader = member_, newName](SetUpWrite& write) {
    return runStaffBody([=, &write] {
    requireOwner(reader(), "change the owner's name");
    refuseStaffName(newName);
    // The business id stands in both places because the owner's member record is filed under it.
    write.change(cloud::FirestoreBusinessPaths(client).member(id, id),
                 cloud::ValueMap{{"displayName", staffTrimmed(newName)},
                                 {"updatedAt", cloud::FieldValue::serverTimestamp()}});
    });
  });
}

QCoro::Task<void> StaffRepository::remove(MemberModel member) {
  return removeMember(writer_, functions_, businessId_, std::move(member));
}

QCoro::Task<void> StaffRepository::cancelInvite(InviteModel invite) {
  return writer_->saveVoid([client = client_, id = businessId_, invite](SetUpWrite& write) {
    return cancelInviteBody(write, client, id, invite);
  });
}

// Uses save rather than saveVoid, since the invite made by the body is the result the caller waits
// for.
QCoro::Task<InviteModel> StaffRepository::createInvite(std::string createdByUid, std::string email, std::string name,
                                                       RoleModel role) {
  return writer_->save([client = client_, id = businessId_, createdByUid, email, name, role](SetUpWrite& write) {
    return InviteService::createInvite(write, client, id, createdByUid, email, name, role);
  });
}

QCoro::Task<std::string> StaffRepository::generateJoinCode() {
  return ensureStaffJoinCode(writer_, client_, businessId_);
}

// Makes an id locally and writes nothing; the role exists only once saveRole has stored it.
std::string StaffRepository::newRoleId() const { return cloud::newAutoId(); }

}  // namespace quorvel

#pragma once

// Every cloud change of the owner's Staff tab: roles (a saved role is carried onto the members
// and pending invites that hold it), a member's role, approval, turning accounts off and on,
// names, removal, invites and the restaurant's join code. All but removal and the join code go
// through one online save, so their writes land together or not at all; refusals are friendly
// messages with the texts below and write nothing.

#include "features/auth/models/invite_model.h"
#include "features/auth/models/member_model.h"
#include "features/auth/models/role_model.h"

#include <QCoroTask>

#include <memory>
#include <string>
#include <vector>

namespace quorvel {

class CloudFunctions;
class OnlineWriter;

namespace cloud {
class CloudClient;
}  // namespace cloud

class StaffRepository {
 public:
  static constexpr const char* kBuiltinRoleRefusal = "The built-in roles can't be deleted.";
  static constexpr const char* kOwnerHasNoRole = "The owner has full access and no role.";
  static constexpr const char* kOnlyWaitingApproved = "Only someone waiting for approval can be approved.";
  static constexpr const char* kOwnerNotOff = "The owner's account can't be turned off.";
  static constexpr const char* kApproveFirst = "They are waiting for approval. Approve them first.";
  static constexpr const char* kOwnNameInSettings = "Change your own name in Settings, on the Business tab.";
  static constexpr const char* kOwnerNotRemoved = "The owner can't be removed.";
  static constexpr const char* kInviteUsed = "That invite has already been used.";
  static constexpr const char* kRemoveFallback = "Couldn't remove them. Check your network and try again.";

  StaffRepository(std::string businessId, std::shared_ptr<cloud::CloudClient> client,
                  std::shared_ptr<CloudFunctions> functions, MemberReader member, std::shared_ptr<OnlineWriter> writer)
      : businessId_(std::move(businessId)), client_(std::move(client)), functions_(std::move(functions)),
        member_(std::move(member)), writer_(std::move(writer)) {}

  const std::string& businessId() const { return businessId_; }

  QCoro::Task<void> saveRole(RoleModel role, std::vector<RoleModel> knownRoles);
  QCoro::Task<void> deleteRole(RoleModel role);
  QCoro::Task<void> assignRole(MemberModel member, RoleModel role);
  QCoro::Task<void> approve(MemberModel member);
  QCoro::Task<void> setActive(bool active, MemberModel member);
  QCoro::Task<void> rename(MemberModel member, std::string newName);
  QCoro::Task<void> setOwnName(std::string newName);
  QCoro::Task<void> remove(MemberModel member);
  QCoro::Task<void> cancelInvite(InviteModel invite);
  QCoro::Task<InviteModel> createInvite(std::string createdByUid, std::string email, std::string name, RoleModel role);
  // The join code in force: the stored one, else a new one saved on the business.
  QCoro::Task<std::string> generateJoinCode();
  std::string newRoleId() const;

  // The role fields a member holds: roleId, role, permissions (all five), maxDiscountPercent.
  static cloud::ValueMap memberRoleFields(const RoleModel& role);

 private:
  std::string businessId_;
  std::shared_ptr<cloud::CloudClient> client_;
  std::shared_ptr<CloudFunctions> functions_;
  MemberReader member_;
  std::shared_ptr<OnlineWriter> writer_;
};

}  // namespace quorvel

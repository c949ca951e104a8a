#pragma once

// Personal invites and joining with them: creating an invite inside the owner's save, finding a
// restaurant by its join code, checking an invite code, and the joining itself, which makes the
// person's login, user document and member record and marks the invite used in one save.

#include "features/auth/models/invite_model.h"
#include "features/auth/models/role_model.h"

#include <QCoroTask>

#include <memory>
#include <optional>
#include <string>

namespace quorvel {

class NewLogins;
class OnlineWriter;
class ProcessState;
class SetUpWrite;

namespace cloud {
class CloudClient;
}  // namespace cloud

struct JoinedBusiness {
  std::string businessId;
  std::string businessName;
  bool operator==(const JoinedBusiness&) const = default;
};

class InviteService {
 public:
  static constexpr int kCodeAttempts = 5;
  static constexpr const char* kInvalidInviteMessage = "Invite code is invalid or has expired.";
  static constexpr const char* kUnconfirmedJoinMessage =
      "Couldn't confirm you joined. Check your network, then sign in to finish.";

  // `process` holds the account set-ups a joining counts in.
  InviteService(std::shared_ptr<cloud::CloudClient> client, std::shared_ptr<NewLogins> logins,
                std::shared_ptr<ProcessState> process)
      : client_(std::move(client)), logins_(std::move(logins)), process_(std::move(process)) {}

  // Inside the caller's save: a free code read through `write`, then the invite put through it.
  static QCoro::Task<InviteModel> createInvite(SetUpWrite& write, std::shared_ptr<cloud::CloudClient> client,
                                               std::string businessId, std::string createdByUid, std::string email,
                                               std::string name, RoleModel role);
  // InviteCodeExhausted after kCodeAttempts taken codes.
  static QCoro::Task<std::string> freeInviteCode(SetUpWrite& write, std::shared_ptr<cloud::CloudClient> client,
                                                 std::string businessId);

  QCoro::Task<std::optional<JoinedBusiness>> lookupBusiness(std::string typedCode) const;
  QCoro::Task<std::optional<InviteModel>> validateInvite(std::string businessId, std::string typedCode) const;
  QCoro::Task<void> registerStaff(std::shared_ptr<OnlineWriter> writer, std::string name, InviteModel invite,
                                  std::string password) const;

 private:
  std::shared_ptr<cloud::CloudClient> client_;
  std::shared_ptr<NewLogins> logins_;
  std::shared_ptr<ProcessState> process_;
};

// The join screen's three operations, bound to one online writer.
class StaffJoin {
 public:
  StaffJoin(std::shared_ptr<InviteService> service, std::shared_ptr<OnlineWriter> writer)
      : service_(std::move(service)), writer_(std::move(writer)) {}
  virtual ~StaffJoin() = default;

  virtual QCoro::Task<std::optional<JoinedBusiness>> lookupBusiness(std::string typedCode);
  virtual QCoro::Task<std::optional<InviteModel>> validateInvite(std::string businessId, std::string typedCode);
  virtual QCoro::Task<void> registerStaff(std::string name, InviteModel invite, std::string password);

 private:
  std::shared_ptr<InviteService> service_;
  std::shared_ptr<OnlineWriter> writer_;
};

}  // namespace quorvel

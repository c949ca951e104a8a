#pragma once

// A fake joining service for the join page: one restaurant ("QRV-SPIC-1234", Spice House) and one
// invite ("ABCD2345" for Sam); each call is recorded and may fail with a chosen error.

#include "features/auth/services/invite_service.h"

#include <QCoroTimer>

#include <exception>
#include <string>
#include <vector>

namespace quorvel::testing {

class FakeStaffJoin final : public StaffJoin {
 public:
  FakeStaffJoin() : StaffJoin(nullptr, nullptr) {}

  static InviteModel sam() {
    InviteModel invite;
    invite.inviteCode = "ABCD2345";
    invite.businessId = "biz";
    invite.name = " Sam Jones ";
    invite.email = "sam@example.com";
    invite.roleName = "Shift lead";
    invite.roleId = "lead";
    invite.status = "pending";
    return invite;
  }

  QCoro::Task<std::optional<JoinedBusiness>> lookupBusiness(std::string typedCode) override {
    calls.push_back("lookup:" + typedCode);
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));  // answers come later, as from the cloud
    if (lookupFailure) std::rethrow_exception(lookupFailure);
    if (typedCode == "QRV-SPIC-1234") co_return JoinedBusiness{"biz", "Spice House"};
    co_return std::nullopt;
  }
  QCoro::Task<std::optional<InviteModel>> validateInvite(std::string businessId, std::string typedCode) override {
    calls.push_back("validate:" + businessId + "|" + typedCode);
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (typedCode == "ABCD2345") co_return sam();
    co_return std::nullopt;
  }
  QCoro::Task<void> registerStaff(std::string name, InviteModel invite, std::string password) override {
    calls.push_back("register:" + name + "|" + invite.inviteCode + "|" + password);
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (registerFailure) std::rethrow_exception(registerFailure);
    co_return;
  }

  std::vector<std::string> calls;
  std::exception_ptr lookupFailure;
  std::exception_ptr registerFailure;
};

}  // namespace quorvel::testing

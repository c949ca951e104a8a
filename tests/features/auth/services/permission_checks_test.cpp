// The checks before guarded writes: not active comes before a missing switch, loading before both.
#include "core/errors/exceptions.h"
#include "features/auth/services/permission_checks.h"
#include "support/member_fixtures.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace quorvel {
namespace {

// Gives back the text of a friendly refusal, or "" when the check returns normally. Just
// FriendlyMessageException is caught, so an unrelated exception leaves this helper and fails the
// test instead of passing for a refusal.
template <class Check>
std::string refusalOf(Check&& check) {
  try {
    check();
    return "";
  } catch (const FriendlyMessageException& e) {
    return e.what();
  }
}

MemberValue withMenu(bool owner, const std::string& status, bool menuOn) {
  MemberModel member = testing::memberWith(owner, status);
  member.permissions.set("menuWrite", menuOn);
  return MemberValue::data(member);
}

TEST(PermissionChecks, RequireSwitchRefusesInItsOrder) {
  // An inactive owner with the switch off passes, so ownership settles the matter before status
  // and switch count. An inactive member with the switch on still gets the status text.
  const std::string notActive =
      "Can't change the menu: your account is not active in this restaurant. Ask the owner.";
  const std::string noSwitch = "You can't change the menu. Ask the owner for the \"Edit the menu\" permission.";
  const struct {
    const char* name;
    MemberValue member;
    std::string refusal;
  } cases[] = {
      {"still loading", MemberValue::loading(), "Still loading. Try again."},
      {"nobody", MemberValue::data(std::nullopt), notActive},
      {"inactive with the switch on", withMenu(false, "inactive", true), notActive},
      {"active without the switch", withMenu(false, "active", false), noSwitch},
      {"active with the switch", withMenu(false, "active", true), ""},
      {"inactive owner", withMenu(true, "inactive", false), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(refusalOf([&] { requireSwitch(c.member, "menuWrite"); }), c.refusal) << c.name;

  // A failed read must raise its stored exception, not turn into a refusal text, so this check
  // goes round refusalOf.
  const auto failed = MemberValue::error(std::make_exception_ptr(std::runtime_error("member unreadable")));
  EXPECT_THROW(requireSwitch(failed, "menuWrite"), std::runtime_error);
  // The member is an active owner, who would pass for menuWrite, so the ArgumentError comes from
  // the switch name alone.
  EXPECT_THROW(requireSwitch(withMenu(true, "active", true), "cashOut"), ArgumentError);
}

TEST(PermissionChecks, RequireOwner) {
  // Inactive staff get the status text, not the owner-only one. The action words go into both:
  // "remove staff" gives "Can't remove staff: ..." and "Only the owner can remove staff."
  const struct {
    const char* name;
    MemberValue member;
    std::string refusal;
  } cases[] = {
      {"owner", withMenu(true, "active", false), ""},
      {"active staff", withMenu(false, "active", true), "Only the owner can remove staff."},
      {"inactive staff", withMenu(false, "inactive", true),
       "Can't remove staff: your account is not active in this restaurant. Ask the owner."},
      {"loading", MemberValue::loading(), "Still loading. Try again."},
  };
  for (const auto& c : cases) EXPECT_EQ(refusalOf([&] { requireOwner(c.member, "remove staff"); }), c.refusal) << c.name;
}

}  // namespace
}  // namespace quorvel

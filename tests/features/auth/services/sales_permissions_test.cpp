/*
 * Checks who may act on a sale and how large a discount may be, through tables of member states
 * and expected refusal texts. The guards that throw are run through one helper that turns a
 * refusal into text, so a pass compares equal to "". The functions for typed discounts return
 * values instead and are compared directly. The tests share no state and can run in any order.
 */
#include "core/errors/exceptions.h"
#include "features/auth/services/sales_permissions.h"
#include "support/member_fixtures.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace quorvel;

namespace {

// The limit is given for inactive members too, so that a row can show it doesn't decide there: one
// with a limit of 50 is still refused.
MemberValue member(bool owner, bool active, double limit) {
  return quorvel::testing::knownMember(owner, active ? "active" : "inactive", limit);
}

// The refusal text, or "" when the check passed.
template <class Check>
std::string refusalOfSalesPermissions(Check&& check) {
  try {
    check();
    return "";
  } catch (const FriendlyMessageException& e) {
    return e.what();
  }
}

}  // namespace

TEST(SalesPermissions, ActiveMember) {
  const std::string notActive = "Can't void orders: your account is not active in this restaurant. Ask the owner.";
  const struct {
    const char* name;
    MemberValue fact;
    std::string refusal;
  } cases[] = {
      {"active member", member(false, true, 0), ""},
      {"owner who is not active", member(true, false, 100), ""},
      {"inactive member", member(false, false, 50), notActive},
      {"nobody", MemberValue::data(std::nullopt), notActive},
      {"still loading", MemberValue::loading(), "Still loading. Try again."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(refusalOfSalesPermissions([&] { requireActiveMember(c.fact, "void orders"); }), c.refusal) << c.name;
  }
  const auto failed = MemberValue::error(std::make_exception_ptr(std::runtime_error("members unreadable")));
  EXPECT_THROW(requireActiveMember(failed, "void orders"), std::runtime_error);
}

TEST(SalesPermissions, DiscountWithinTheLimit) {
  // The limit itself is allowed: 10 against 10 passes, 10.5 doesn't. With a limit of 0, a discount
  // of 0 passes and 0.01 gets a text of its own. The inactive member is refused even at 0 percent,
  // so status comes before the amount.
  const struct {
    MemberValue fact;
    double percent;
    std::string refusal;
  } cases[] = {
      {member(false, true, 10), 10, ""},
      {member(false, true, 10), 10.5, "Your discount limit is 10%. Ask a manager or the owner for more."},
      {member(false, true, 12.5), 15, "Your discount limit is 12.5%. Ask a manager or the owner for more."},
      {member(false, true, 0), 0, ""},
      {member(false, true, 0), 0.01, "You can't give discounts. Ask a manager or the owner."},
      {member(true, false, 100), 100, ""},
      {member(true, false, 100), 150, "A discount can't be more than 100%."},
      {member(false, false, 50), 0, "Can't take payments: your account is not active in this restaurant. Ask the owner."},
      {MemberValue::loading(), 0, "Still loading. Try again."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(refusalOfSalesPermissions([&] { requireDiscountWithin(c.fact, c.percent); }), c.refusal) << c.percent;
  }
}

TEST(SalesPermissions, DiscountInput) {
  // Presets up to and including the limit are kept: 10 keeps 5 and 10, 100 keeps 5, 10 and 15, and
  // 0 leaves none.
  EXPECT_EQ(discountPresetsWithin(10), (std::vector<double>{5, 10}));
  EXPECT_EQ(discountPresetsWithin(100), (std::vector<double>{5, 10, 15}));
  EXPECT_TRUE(discountPresetsWithin(0).empty());

  // Unreadable text counts as 0 instead of failing, and numbers are held between 0 and 100: "150%"
  // reads as 100 and "-5" as 0. A decimal comma, spaces and a percent sign are accepted.
  const struct {
    const char* text;
    double percent;
  } reads[] = {{"150%", 100}, {"-5", 0}, {"7,5", 7.5}, {"abc", 0}, {"", 0}, {" 12 % ", 12}};
  for (const auto& r : reads) EXPECT_EQ(discountFromInput(QString::fromUtf8(r.text)), r.percent) << r.text;

  // The text is judged before any clamping: "150" is reported, not cut to 100, and "-1" gets the
  // same message as a word. An empty field or a lone "%" is no problem.
  const struct {
    const char* text;
    double limit;
    std::optional<QString> problem;
  } problems[] = {
      {"", 10, std::nullopt},
      {"%", 10, std::nullopt},
      {"10%", 10, std::nullopt},
      {"150", 100, QStringLiteral("A discount can't be more than 100%.")},
      {"11", 10, QStringLiteral("Your discount limit is 10%. Ask a manager or the owner for more.")},
      {"5", 0, QStringLiteral("You can't give discounts. Ask a manager or the owner.")},
      {"-1", 100, QStringLiteral("Enter a discount as a number.")},
      {"ten", 100, QStringLiteral("Enter a discount as a number.")},
  };
  for (const auto& p : problems) {
    EXPECT_EQ(discountInputProblem(QString::fromUtf8(p.text), p.limit), p.problem) << p.text;
  }
}

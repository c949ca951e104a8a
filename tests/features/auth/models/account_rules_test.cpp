// The account forms' rules, the legal acceptance rule and fields, the restaurant's set-up record
// and what becomes of a new login after a failure.
#include "core/data/firestore/save_unconfirmed_exception.h"
#include "core/errors/error_types.h"
#include "features/auth/models/account_forms.h"
#include "features/auth/models/legal_acceptance.h"
#include "features/auth/models/new_login_fate.h"
#include "features/auth/models/restaurant_set_up.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using cloud::Value;
using cloud::ValueMap;

// Calls the account forms' checks, the legal acceptance rule, the restaurant set-up record and the
// new-login decision directly, with plain values and no services behind them. A form check answers
// std::nullopt for an accepted text and otherwise the message to show. The set-up record is read
// from a user document, written back and read again, so the reading and writing sides are held to
// the same keys. The tests share no state, so they can run in any order.
TEST(AccountForms, NamesPasswordsAndAddresses) {
  EXPECT_EQ(displayNameProblem(QString(60, QLatin1Char('a'))), std::nullopt);
  EXPECT_EQ(displayNameProblem(QString(61, QLatin1Char('a'))), QStringLiteral("Use 60 characters or fewer"));
  EXPECT_EQ(displayNameProblem(QStringLiteral("   ")), QStringLiteral("Enter a name"));
  EXPECT_EQ(businessNameProblem(QStringLiteral(" ")), QStringLiteral("Enter your restaurant name"));
  EXPECT_EQ(businessNameProblem(QString(121, QLatin1Char('b'))), QStringLiteral("Use 120 characters or fewer"));
  // Spaces count towards the length: five fail here on the count, while the blank names above fail
  // for being blank.
  EXPECT_EQ(passwordProblem(QStringLiteral("     ")), QStringLiteral("Use at least 6 characters"));
  EXPECT_EQ(passwordProblem(QStringLiteral("      ")), std::nullopt);  // not trimmed
  EXPECT_EQ(emailProblem(QStringLiteral("sam.example.com")), QStringLiteral("Enter a valid email"));
  EXPECT_EQ(emailProblem(QStringLiteral("sam@example.com")), std::nullopt);
}

TEST(LegalAcceptance, WhoMustAcceptAgain) {
  const std::string current = "2026-10-12";
  const std::string older = "2025-01-01";
  // In these rows a missing or empty privacy version needs acceptance, while an older one does not
  // for staff. For an owner, missing terms count even with the switch off, and older terms count
  // only with it on: 2025-01-01 against 2026-10-12 is needed with switchOn true and not needed
  // with false.
  const struct {
    const char* name;
    std::optional<std::string> privacy, terms;
    bool owner, switchOn, needed;
  } cases[] = {
      {"nothing accepted", std::nullopt, std::nullopt, false, true, true},
      {"empty privacy, staff", "", std::nullopt, false, true, true},
      {"empty privacy, owner", "", current, true, true, true},
      {"staff with an old privacy version", older, older, false, true, false},
      {"owner with older terms", current, older, true, true, true},
      {"owner with older terms, switch off", current, older, true, false, false},
      {"owner without terms", current, std::nullopt, true, false, true},
      {"owner up to date", current, current, true, true, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(legalAcceptanceNeeded(c.privacy, c.terms, c.owner, c.switchOn), c.needed) << c.name;

  std::vector<std::string> keys;
  for (const auto& entry : legalAcceptanceFields("2026-10-12")) keys.push_back(entry.key);
  // Comparing vectors also fixes the order of the fields, so the same three keys in another order
  // would fail.
  EXPECT_EQ(keys, (std::vector<std::string>{"acceptedTermsVersion", "acceptedPrivacyVersion", "acceptedAt"}));
  // Called without a version, the function leaves the terms key out altogether, which suits a user
  // who accepts no terms.
  EXPECT_FALSE(legalAcceptanceFields().contains("acceptedTermsVersion"));
}

// The province code is the one value that varies: Value() is a country without provinces, and a
// value of another type makes the record unreadable.
ValueMap userWithSetUp(Value provinceCode) {
  return ValueMap{{"email", "olivia@example.com"},
                  {"displayName", "Olivia"},
                  {"restaurantSetUp", ValueMap{{"countryCode", "GB"},
                                               {"countryName", "United Kingdom"},
                                               {"provinceCode", provinceCode},
                                               {"provinceName", Value()},
                                               {"currencyCode", "GBP"},
                                               {"currencySymbol", "£"},
                                               {"taxRate", 0.2}}}};
}

TEST(RestaurantSetUp, RoundTripsThroughTheUserDocument) {
  const RestaurantSetUp setUp =
      RestaurantSetUp::fromRecords(ValueMap{{"name", "Corner Cafe"}}, "uid_1", userWithSetUp(Value()));
  EXPECT_EQ(setUp.businessId, "uid_1");
  EXPECT_EQ(setUp.businessName, "Corner Cafe");
  EXPECT_EQ(setUp.provinceCode, std::nullopt);
  EXPECT_EQ(setUp.taxRate, 0.2);
  const ValueMap owner = setUp.ownerUserDoc();
  EXPECT_EQ(owner.at("businessId"), Value("uid_1"));
  EXPECT_EQ(owner.at("acceptedTermsVersion"), Value("2026-10-12"));
  EXPECT_EQ(owner.at("emailVerificationRequired"), Value(true));
  // The written document goes back in with the same name and id. A key that ownerUserDoc() writes
  // differently from what fromRecords() reads breaks the round trip here.
  EXPECT_EQ(RestaurantSetUp::fromRecords(ValueMap{{"name", "Corner Cafe"}}, "uid_1", owner), setUp);

  // A null province code reads as no province, but one of the wrong type throws: 7 is refused, not
  // turned into text.
  EXPECT_THROW(RestaurantSetUp::fromRecords(ValueMap{{"name", "X"}}, "uid_1", userWithSetUp(Value(7))),
               MissingFieldException);
  // Here the whole restaurantSetUp map is absent, which throws as well and gives no half-filled
  // record.
  EXPECT_THROW(RestaurantSetUp::fromRecords(ValueMap{{"name", "X"}}, "uid_1", ValueMap{{"email", "a@b"}}),
               MissingFieldException);
}

TEST(NewLoginFate, FromWhatMayHaveLanded) {
  const auto unconfirmed = std::make_exception_ptr(SaveUnconfirmedException(SaveUnconfirmedWhy::couldNotAsk));
  const auto refused = std::make_exception_ptr(CloudException("permission-denied", ""));
  // With the second argument true, the kind of error makes no difference. Only with false does it
  // decide: an unconfirmed save keeps the login, a refusal removes it.
  EXPECT_EQ(newLoginFate(refused, true), NewLoginFate::serverDecides);
  EXPECT_EQ(newLoginFate(unconfirmed, true), NewLoginFate::serverDecides);
  EXPECT_EQ(newLoginFate(unconfirmed, false), NewLoginFate::keepAndTell);
  EXPECT_EQ(newLoginFate(refused, false), NewLoginFate::remove);
}

}  // namespace
}  // namespace quorvel

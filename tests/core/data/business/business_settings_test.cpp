/*
 * Checks how BusinessSettings::fromMap turns a stored map into settings, and how it fails. Each
 * test starts from the complete map of goodSetup() and changes only the keys it is about, so a
 * different result comes from those keys. outcomeOf() reduces a reading to a short text, which
 * lets one table cover required fields, optional fields and store hours side by side.
 */
#include "core/data/business/business_settings.h"

#include "core/errors/error_types.h"
#include "core/errors/exceptions.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quorvel {
namespace {

using cloud::Value;
using cloud::ValueMap;

// Holds every field these tests use except storeHours, which a test adds when it needs it.
ValueMap goodSetup() {
  ValueMap data;
  data.set("countryCode", Value("CA"));
  data.set("countryName", Value("Canada"));
  data.set("currencyCode", Value("CAD"));
  data.set("currencySymbol", Value("$"));
  data.set("taxRate", Value(0.13));
  data.set("provinceCode", Value("ON"));
  data.set("provinceName", Value("Ontario"));
  data.set("deliveryFee", Value(4.5));
  data.set("bagFeePerBag", Value(0.25));
  return data;
}

// The error kind a reading ends with: "" when it reads, "missing <key>", or "type".
std::string outcomeOf(const ValueMap& data) {
  // The settings read are dropped; only the way the reading ends counts. An exception of another
  // kind is not caught here and fails the calling test.
  try {
    BusinessSettings::fromMap(data);
    return "";
  } catch (const MissingFieldException& missing) {
    return std::string("missing ") + missing.field();
  } catch (const ArgumentError&) {
    return "type";
  }
}

TEST(BusinessSettings, ReadsEveryField) {
  ValueMap data = goodSetup();
  ValueMap hours;
  ValueMap monday;
  // Minutes are counted from midnight: 600 is 10:00 and 1320 is 22:00. The key "mon" is read back
  // below as weekday 1, and this single day is enough for isComplete().
  monday.set("open", Value(600));
  monday.set("close", Value(1320));
  hours.set("mon", Value(monday));
  data.set("storeHours", Value(hours));
  const BusinessSettings settings = BusinessSettings::fromMap(data);
  EXPECT_EQ(settings.countryCode, "CA");
  EXPECT_EQ(settings.countryName, "Canada");
  EXPECT_EQ(settings.currencyCode, "CAD");
  EXPECT_EQ(settings.currencySymbol, "$");
  EXPECT_DOUBLE_EQ(settings.taxRate, 0.13);
  EXPECT_EQ(settings.provinceCode, "ON");
  EXPECT_EQ(settings.provinceName, "Ontario");
  EXPECT_DOUBLE_EQ(settings.deliveryFee, 4.5);
  EXPECT_DOUBLE_EQ(settings.bagFeePerBag, 0.25);
  EXPECT_EQ(settings.storeHours.openMinutesOn(1), 600);
  EXPECT_TRUE(settings.storeHours.isComplete());
}

// Required fields end as missing whether they are absent, null, blank or of the wrong type.
// Optional ones may be absent or null, but a wrong type is an error. Unusable storeHours do not
// stop the reading at all.
TEST(BusinessSettings, EachFieldIsReadByItsOwnRule) {
  struct Case {
    const char* key;
    std::optional<Value> stored;  // none: the key is absent
    std::string outcome;
  };
  const Case cases[] = {
      {"countryCode", std::nullopt, "missing countryCode"},
      {"countryCode", Value("   "), "missing countryCode"},
      {"countryCode", Value(1), "missing countryCode"},
      {"countryCode", Value(" CA "), ""},
      {"countryName", std::nullopt, "missing countryName"},
      {"currencyCode", Value(nullptr), "missing currencyCode"},
      {"currencySymbol", Value(""), "missing currencySymbol"},
      {"taxRate", std::nullopt, "missing taxRate"},
      {"taxRate", Value("0.2"), "missing taxRate"},
      {"taxRate", Value(0), ""},
      {"provinceCode", std::nullopt, ""},
      {"provinceCode", Value(nullptr), ""},
      {"provinceCode", Value(5), "type"},
      {"provinceName", Value(true), "type"},
      {"deliveryFee", std::nullopt, ""},
      {"deliveryFee", Value(nullptr), ""},
      {"deliveryFee", Value("4.50"), "type"},
      {"bagFeePerBag", Value(1), ""},
      {"bagFeePerBag", Value("0.10"), "type"},
      {"storeHours", Value("always"), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + (c.stored ? c.stored->describe() : "absent"));
    ValueMap data = goodSetup();
    // An absent key and a stored null are separate cases: the first erases the key, while
    // Value(nullptr) is set like any other value.
    if (c.stored) {
      data.set(c.key, *c.stored);
    } else {
      data.erase(c.key);
    }
    EXPECT_EQ(outcomeOf(data), c.outcome);
  }
}

TEST(BusinessSettings, AbsentOptionalsReadAsNoneAndZeroAndTextsStayUntrimmed) {
  ValueMap data = goodSetup();
  for (const char* key : {"provinceCode", "provinceName", "deliveryFee", "bagFeePerBag"}) data.erase(key);
  // The spaces around CA must survive: blank text is refused in a required field, but accepted
  // text is kept as stored.
  data.set("countryCode", Value(" CA "));
  data.set("taxRate", Value(0));
  const BusinessSettings settings = BusinessSettings::fromMap(data);
  EXPECT_EQ(settings.countryCode, " CA ");
  EXPECT_EQ(settings.provinceCode, std::nullopt);
  EXPECT_EQ(settings.provinceName, std::nullopt);
  // Exact comparison suits these zeros, because they are defaults or a stored 0 and not results of
  // arithmetic.
  EXPECT_EQ(settings.deliveryFee, 0.0);
  EXPECT_EQ(settings.bagFeePerBag, 0.0);
  EXPECT_EQ(settings.taxRate, 0.0);
  // goodSetup() stores no hours, so the result is the empty week.
  EXPECT_EQ(settings.storeHours, StoreHours());
}

}  // namespace
}  // namespace quorvel

/*
 * Checks how a restaurant's name becomes the letters of its join code, how the code is put
 * together with four digits, and which parts of a new business are marked as still to be created.
 */
#include "core/data/firestore/business_bootstrap_plan.h"
#include "core/data/firestore/join_code.h"

#include <gtest/gtest.h>

#include <regex>

namespace quorvel {
namespace {

TEST(JoinCodeLetters, TakesFirstCapitalsOfTheWordsThatCount) {
  // Hyphens and ampersands separate words as spaces do, and at most four letters are kept: five
  // words in "Bob's Big Burger Bar Grill" give BBBB.
  const struct {
    const char* name;
    const char* letters;
  } cases[] = {
      {"The Golden Dragon", "GD"},
      {"Fish & Chips Co", "FCC"},
      {"The A", "TA"},  // only small words: all of them count
      {"123 Caf\u00e9", "C"},
      {"\u00c9lan Bistro", "B"},  // not A to Z
      {"", "BIZ"},
      {"   ", "BIZ"},
      {"Bob's Big Burger Bar Grill", "BBBB"},
      {"golden-dragon&grill", "GDG"},
      {"AND of the", "AOT"},
      {"the\u00a0golden\tdragon", "GD"},  // any white space separates
      {"\u00dfauna bar", "B"},          // a letter that upper-cases to two letters
  };
  for (const auto& c : cases) EXPECT_EQ(joinCodeLetters(c.name), c.letters) << c.name;
}

TEST(JoinCode, ReadsQrvLettersDigits) {
  EXPECT_EQ(joinCodeFor("The Golden Dragon", 4821), "QRV-GD-4821");
  // The digits are drawn at random, so many draws check the range that keeps them at four digits.
  for (int i = 0; i < 200; ++i) {
    const int digits = drawJoinCodeDigits();
    ASSERT_GE(digits, 1000);
    ASSERT_LE(digits, 9999);
  }
}

TEST(BusinessBootstrapPlan, MarksWhatIsMissing) {
  // A blank string and a number both count as having no code. The second and third arguments swap
  // places in the result: a false second one sets the third flag.
  const cloud::Value code("QRV-GD-1234"), blank("  "), number(1234);
  EXPECT_EQ(BusinessBootstrapPlan::from(true, true, true, &code), (BusinessBootstrapPlan{false, false, false, false}));
  EXPECT_EQ(BusinessBootstrapPlan::from(false, false, false, nullptr), (BusinessBootstrapPlan{true, true, true, true}));
  EXPECT_EQ(BusinessBootstrapPlan::from(true, false, true, &blank), (BusinessBootstrapPlan{false, false, true, true}));
  EXPECT_EQ(BusinessBootstrapPlan::from(true, true, false, &number), (BusinessBootstrapPlan{false, true, false, true}));
}

}  // namespace
}  // namespace quorvel

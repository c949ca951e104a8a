/*
 * Checks the receipt layout: its default styles, reading it from a stored map, writing it back and
 * copying it with changes. Reading never refuses a document; a value that cannot be used gives way
 * to the default for that one value, and its neighbours are still read. The default layout is
 * therefore the yardstick in nearly all the tests, and most expectations are written as a
 * difference from it. Writing puts out the full set of keys, so a written layout reads back equal.
 */
#include "features/printing/models/receipt_layout_settings.h"

#include "core/data/firestore/value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace quorvel {
namespace {

using cloud::Value;
using cloud::ValueMap;

// Shortens the tests below. It hands on the shared default layout as a const reference, and
// copyWith returns a changed copy, so no test can alter it for another.
const ReceiptLayoutSettings& defaults() { return ReceiptLayoutSettings::defaults(); }

// Members left out of a style here keep the defaults of ReceiptSectionStyle: not bold, italic,
// underlined or inverted, and aligned left. Changing those would change the styles that rely on
// them too.
TEST(ReceiptLayoutSettingsTest, DefaultLayoutHoldsTheRestaurantsStartingStyles) {
  const auto& d = defaults();
  EXPECT_EQ(d.restaurantName, (ReceiptSectionStyle{.fontSize = 48, .bold = true, .align = ReceiptAlign::center}));
  EXPECT_EQ(d.headerNoteStyle, (ReceiptSectionStyle{.fontSize = 22, .align = ReceiptAlign::center}));
  EXPECT_EQ(d.orderHeader, (ReceiptSectionStyle{.fontSize = 32, .bold = true, .align = ReceiptAlign::center}));
  EXPECT_EQ(d.customerBlock, (ReceiptSectionStyle{.fontSize = 24}));
  EXPECT_EQ(d.category, (ReceiptSectionStyle{.fontSize = 26, .bold = true}));
  EXPECT_EQ(d.items, (ReceiptSectionStyle{.fontSize = 24, .bold = true}));
  EXPECT_EQ(d.subOptions, (ReceiptSectionStyle{.fontSize = 20}));
  EXPECT_EQ(d.totals, (ReceiptSectionStyle{.fontSize = 24}));
  EXPECT_EQ(d.footerMessageStyle, (ReceiptSectionStyle{.fontSize = 20, .align = ReceiptAlign::center}));
  EXPECT_TRUE(d.showCustomerBlock && d.showCategories && d.showSubOptions && d.showDateLine);
  EXPECT_EQ(d.headerNote, "");
  EXPECT_EQ(d.footerMessage, "");
  EXPECT_EQ(d.dividerStyle, ReceiptDividerStyle::dashed);
}

// Each stored value that is missing, of the wrong kind or out of range falls back on its own.
TEST(ReceiptLayoutSettingsTest, FromMapIsTolerantValueByValue) {
  // Some checks below capture this by reference; they run in the loop at the end, while it is
  // still in scope.
  const ReceiptSectionStyle itemsDefault = defaults().items;
  // One stored map and what must hold for the layout read from it. The check is a function because
  // some rows compare a single member and others the whole layout.
  struct Case {
    const char* name;
    ValueMap stored;
    std::function<void(const ReceiptLayoutSettings&)> check;
  };
  // Wraps a lone font size in an items style, leaving the style's other members absent so that
  // they come from the default.
  auto items = [](Value fontSize) { return ValueMap{{"items", Value(ValueMap{{"fontSize", fontSize}})}}; };
  // Sizes from 14 to 96 are accepted, both ends included. So 13.9 and 96.5 fall back to the 24 of
  // the items style instead of being moved to the nearest limit, and 22.5 stays as it is.
  const Case cases[] = {
      {"empty map", ValueMap{}, [](const auto& l) { EXPECT_EQ(l, defaults()); }},
      {"size 13.9 is too small", items(Value(13.9)), [&](const auto& l) { EXPECT_EQ(l.items, itemsDefault); }},
      {"size 14 is the least", items(Value(14.0)), [](const auto& l) { EXPECT_EQ(l.items.fontSize, 14); }},
      {"size 96 is the most", items(Value(96.0)), [](const auto& l) { EXPECT_EQ(l.items.fontSize, 96); }},
      {"size 96.5 is too large", items(Value(96.5)), [&](const auto& l) { EXPECT_EQ(l.items, itemsDefault); }},
      {"size as text", items(Value("30")), [&](const auto& l) { EXPECT_EQ(l.items, itemsDefault); }},
      {"size not a number", items(Value(std::nan(""))), [&](const auto& l) { EXPECT_EQ(l.items, itemsDefault); }},
      {"whole-number size", items(Value(30)), [](const auto& l) { EXPECT_EQ(l.items.fontSize, 30); }},
      {"fractions are kept", items(Value(22.5)), [](const auto& l) { EXPECT_EQ(l.items.fontSize, 22.5); }},
      {"only bold given", ValueMap{{"items", Value(ValueMap{{"bold", Value(false)}})}},
       [](const auto& l) { EXPECT_EQ(l.items, (ReceiptSectionStyle{.fontSize = 24, .bold = false})); }},
      {"style flags of the wrong kind", ValueMap{{"items", Value(ValueMap{{"bold", Value(0)}, {"invert", Value("yes")}})}},
       [&](const auto& l) { EXPECT_EQ(l.items, itemsDefault); }},
      {"totals not a map", ValueMap{{"totals", Value("big")}},
       [](const auto& l) { EXPECT_EQ(l.totals, defaults().totals); }},
      {"align spelt centre", ValueMap{{"orderHeader", Value(ValueMap{{"align", Value("centre")}, {"italic", Value(true)}})}},
       [](const auto& l) {
         // Center is also the header's own default. The italic flag next to the misspelt align is
         // still taken, so a style is mended member by member and not dropped as a whole.
         EXPECT_EQ(l.orderHeader.align, ReceiptAlign::center);
         EXPECT_TRUE(l.orderHeader.italic);
       }},
      {"align right", ValueMap{{"items", Value(ValueMap{{"align", Value("right")}})}},
       [](const auto& l) { EXPECT_EQ(l.items.align, ReceiptAlign::right); }},
      {"date line flag as text", ValueMap{{"showDateLine", Value("false")}},
       [](const auto& l) { EXPECT_TRUE(l.showDateLine); }},
      {"date line flag false", ValueMap{{"showDateLine", Value(false)}},
       [](const auto& l) { EXPECT_FALSE(l.showDateLine); }},
      {"flags false", ValueMap{{"showCustomerBlock", Value(false)}, {"showCategories", Value(false)},
                               {"showSubOptions", Value(false)}},
       [](const auto& l) { EXPECT_FALSE(l.showCustomerBlock || l.showCategories || l.showSubOptions); }},
      {"divider Dotted with a capital", ValueMap{{"dividerStyle", Value("Dotted")}},
       [](const auto& l) { EXPECT_EQ(l.dividerStyle, ReceiptDividerStyle::dashed); }},
      {"divider none", ValueMap{{"dividerStyle", Value("none")}},
       [](const auto& l) { EXPECT_EQ(l.dividerStyle, ReceiptDividerStyle::none); }},
      {"divider as a number", ValueMap{{"dividerStyle", Value(2)}},
       [](const auto& l) { EXPECT_EQ(l.dividerStyle, ReceiptDividerStyle::dashed); }},
      {"notes of the wrong kind", ValueMap{{"headerNote", Value(12)}, {"footerMessage", Value(nullptr)}},
       [](const auto& l) {
         // A number is not turned into text, and null is treated like a missing note.
         EXPECT_EQ(l.headerNote, "");
         EXPECT_EQ(l.footerMessage, "");
       }},
      {"unknown keys are ignored", ValueMap{{"paperColour", Value("pink")}, {"footerMessage", Value("Thanks!")}},
       [](const auto& l) { EXPECT_EQ(l, defaults().copyWith({.footerMessage = "Thanks!"})); }},
  };
  for (const auto& c : cases) {
    // The checks are lambdas shared by this one loop, so a failure inside them would not show
    // which row it came from without the name.
    SCOPED_TRACE(c.name);
    c.check(ReceiptLayoutSettings::fromMap(&c.stored));
  }
}

// The map is passed as a pointer so that null can stand for a document that does not exist. It
// gives the same result as an empty map.
TEST(ReceiptLayoutSettingsTest, AnAbsentDocumentReadsAsTheDefaultLayout) {
  EXPECT_EQ(ReceiptLayoutSettings::fromMap(nullptr), defaults());
}

// Defaults are written out too, so a stored layout does not depend on what the defaults are when
// it is read later.
TEST(ReceiptLayoutSettingsTest, ToMapWritesAllSixteenKeysAndReadsBackUnchanged) {
  const ValueMap stored = defaults().toMap();
  std::vector<std::string> keys;
  for (const auto& entry : stored) keys.push_back(entry.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"restaurantName", "headerNote", "headerNoteStyle", "orderHeader",
                                            "customerBlock", "showCustomerBlock", "category", "showCategories",
                                            "items", "subOptions", "showSubOptions", "totals", "showDateLine",
                                            "footerMessage", "footerMessageStyle", "dividerStyle"}));
  // A reference into stored, valid while that map lives.
  const ValueMap& style = stored.at("items").asMap();
  EXPECT_EQ(style, (ValueMap{{"fontSize", Value(24.0)}, {"bold", Value(true)}, {"italic", Value(false)},
                             {"underline", Value(false)}, {"invert", Value(false)}, {"align", Value("left")}}));
  EXPECT_TRUE(style.at("fontSize").isReal()) << "a whole size is still written as a real";
  EXPECT_EQ(stored.at("dividerStyle"), Value("dashed"));
  EXPECT_EQ(ReceiptLayoutSettings::fromMap(&stored), defaults());

  // Changes values of several kinds, nested style members included. Bold is not named, so it stays
  // true from the default items style.
  const ReceiptLayoutSettings edited = defaults().copyWith({
      .headerNote = "  12 High Street \n\n VAT 123  ",
      .items = defaults().items.copyWith({.fontSize = 30.5, .italic = true, .underline = true, .invert = true,
                                          .align = ReceiptAlign::right}),
      .showSubOptions = false,
      .dividerStyle = ReceiptDividerStyle::starred,
  });
  const ValueMap editedMap = edited.toMap();
  const ReceiptLayoutSettings back = ReceiptLayoutSettings::fromMap(&editedMap);
  EXPECT_EQ(back, edited);
  // Reading must not tidy the note: the spaces at the ends and the blank line in the middle come
  // back as they were typed.
  EXPECT_EQ(back.headerNote, "  12 High Street \n\n VAT 123  ") << "notes are trimmed only when printed";
}

// Size 32 and the centered align survive a change to bold alone.
TEST(ReceiptLayoutSettingsTest, CopyWithChangesOnlyWhatIsGiven) {
  const ReceiptSectionStyle style = defaults().orderHeader.copyWith({.bold = false});
  EXPECT_EQ(style, (ReceiptSectionStyle{.fontSize = 32, .bold = false, .align = ReceiptAlign::center}));
  const ReceiptLayoutSettings layout = defaults().copyWith({.showCategories = false, .footerMessage = "Bye"});
  EXPECT_FALSE(layout.showCategories);
  EXPECT_EQ(layout.footerMessage, "Bye");
  // Undoing both changes gives the default layout again, so nothing else was touched. An empty
  // footer counts as a given value and replaces "Bye"; it does not mean keep.
  EXPECT_EQ(layout.copyWith({.showCategories = true, .footerMessage = ""}), defaults());
}

}  // namespace
}  // namespace quorvel

/*
 * Feeds hand-made pages of positioned words to the menu parser and checks the dishes, categories,
 * choices and warnings that come out. A test lists printed lines, pageOf turns them into words
 * with boxes, readPages parses them into a draft, and expectDishes and categoryNames compare that
 * draft with what a reader would expect, in reading order. One test passes its page through
 * scannedPageOf first, to make it look like OCR output. The two MenuPriceToken tests skip pages
 * and call the token readers directly. Each test builds its own input, so they share no state and
 * can run in any order.
 */
#include "core/data/firestore/value.h"
#include "core/data/menu_reading/menu_price_token.h"
#include "core/data/menu_reading/menu_text_parser.h"
#include "features/menu_import/models/menu_import_draft.h"

#include <gtest/gtest.h>

#include <sstream>

namespace quorvel {
namespace {

// One printed line: its left edge, its top, its words and how they were printed.
struct PrintedLine {
  // Left and top are in the units of pageOf's page, 600 wide and 840 high, with top growing down
  // the page.
  double left = 0;
  double top = 0;
  std::string text;
  // Sets the height of the boxes and, through pageOf, the width of the letters: at 10 a character
  // takes 5 units. Headings and small print differ from dish names by this value.
  double size = 10;
  // Given to each word of the line. Tests lower it to stand for words read with doubt, such as 41
  // for a hard line or 0 for noise.
  double confidence = 100;
};

// Lays each line out word by word from its left edge. "Soup 4.50" at left 40 and size 10 gives
// Soup from 40 to 60 and, after a gap of 3, 4.50 from 63 to 83. An empty list gives a page with no
// words.
MenuPageWords pageOf(const std::vector<PrintedLine>& lines) {
  MenuPageWords page{.width = 600, .height = 840, .words = {}};
  for (const auto& line : lines) {
    // Splits at white space only, so a price glued to its leader dots reaches the parser as one
    // word, while "1 250 Ft" arrives as three.
    std::istringstream words(line.text);
    std::string word;
    double x = line.left;
    while (words >> word) {
      // Counts bytes, not letters: a pound sign is two bytes in UTF-8, so it is twice as wide as a
      // digit. Tests that set prices flush right use the same count to find the left edge.
      const double width = double(word.size()) * line.size * 0.5;
      page.words.push_back({.text = word, .left = x, .top = line.top, .width = width, .height = line.size,
                            .fontSize = line.size, .confidence = line.confidence});
      x += width + line.size * 0.3;
    }
  }
  return page;
}

// Goes through the parser's map and back, so a test fails if either the parsing or the decoding of
// a field goes wrong.
MenuImportDraft readPages(const std::vector<MenuPageWords>& pages) { return MenuImportDraft::fromMap(parseMenuWords(pages)); }

// Members left out of a list are still checked: a dish written with name, category and price alone
// also asserts that it has no description and no warnings. Choices are not part of it, so tests
// compare those themselves.
struct ExpectedDish {
  std::string name;
  std::string category;
  // Stays 0 for a dish whose price was not found, together with a warning that says so.
  double price = 0;
  std::string description;
  // Compared as a vector, so the order of the warnings counts as well as their presence.
  std::vector<std::string> warnings;
};

// Lists what was read, one item a line with its warnings after "!", so a wrong number of dishes
// shows at once which one was lost, split or invented.
std::string described(const MenuImportDraft& draft) {
  std::ostringstream text;
  for (const auto& item : draft.items) {
    text << "\n  [" << item.category << "] " << item.name << " " << item.basePrice;
    for (const auto& warning : item.warnings) text << " !" << warning;
  }
  return text.str();
}

// Compares dishes by position, so the reading order is checked too.
void expectDishes(const MenuImportDraft& draft, const std::vector<ExpectedDish>& expected) {
  // Must come before the loop, which indexes both lists by the same position. A fatal check leaves
  // just this function, which is why it returns void; the calling test goes on.
  ASSERT_EQ(draft.items.size(), expected.size()) << described(draft);
  for (std::size_t at = 0; at < expected.size(); ++at) {
    SCOPED_TRACE(expected[at].name);
    EXPECT_EQ(draft.items[at].name, expected[at].name);
    EXPECT_EQ(draft.items[at].category, expected[at].category);
    EXPECT_DOUBLE_EQ(draft.items[at].basePrice, expected[at].price);
    EXPECT_EQ(draft.items[at].description, expected[at].description);
    EXPECT_EQ(draft.items[at].warnings, expected[at].warnings);
  }
}

// Keeps the draft's own order, which lets tests check the order in which headings were read.
std::vector<std::string> categoryNames(const MenuImportDraft& draft) {
  std::vector<std::string> names;
  for (const auto& category : draft.categories) names.push_back(category.name);
  return names;
}

// Amounts come back in whole pence, and a token that is not wholly one price gives nothing. A plus
// sign is accepted, for add-ons, but a minus is not; one decimal, as in "12.5", is refused, and so
// is a sign on both sides. Literals are split after a sign's bytes because a hex escape would
// otherwise swallow the digits that follow it.
TEST(MenuPriceToken, ReadsPrintedPrices) {
  const struct {
    const char* token;
    std::optional<std::int64_t> pence;
  } cases[] = {
      {"12", 1200},       {"12.50", 1250},   {"12,50", 1250},   {"\xC2\xA3" "12.50", 1250}, {"+1.00", 100},
      {"$3", 300},        {"\xE2\x82\xAC" "4,20", 420},         {"0.50", 50},     {"12.5", std::nullopt},
      {"Soup", std::nullopt}, {"", std::nullopt},
      {"\xC2\xA3", std::nullopt}, {"123456", std::nullopt}, {"12.5a", std::nullopt}, {"-3.00", std::nullopt},
      {"9.25\xE2\x82\xAC", 925}, {"\xC2\xA3" "9.25\xE2\x82\xAC", std::nullopt}, {"12/18", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.token);
    EXPECT_EQ(menuPricePence(c.token), c.pence);
  }
  using Pair = std::optional<std::pair<std::int64_t, std::int64_t>>;
  // A pair needs exactly two readable prices around one slash. menuPricePence refuses "12/18", so
  // a caller cannot take the first half without noticing the second.
  EXPECT_EQ(menuPricePair("12/18"), Pair({1200, 1800}));
  EXPECT_EQ(menuPricePair("3.20/3.90"), Pair({320, 390}));
  EXPECT_EQ(menuPricePair("12/"), Pair());
  EXPECT_EQ(menuPricePair("1/2/3"), Pair());
  EXPECT_EQ(menuPricePair("Soup/Salad"), Pair());
  // The looser check allows the comma that follows a price in running text, as in the add-on line
  // "Add bacon +1.00, cheese +0.50".
  EXPECT_TRUE(looksLikeMenuPrice("8,50,"));
  EXPECT_FALSE(looksLikeMenuPrice("12.5%"));
}

// Round prices, thousands grouped as each country prints them, and currency signs and codes
// before or after the amount; figures with a unit are measures, not prices.
TEST(MenuPriceToken, ReadsTheFormsOfEveryCountry) {
  // The number of digits after the last separator decides its meaning: "12,50" has two and is 1250
  // pence, while "1,200" has three and is 1200 whole units, 120000 pence. With both kinds present,
  // as in "1.250,00", the last is the decimal one. Uneven groups such as "1,25,000" or "1234 567"
  // are refused instead of being guessed at.
  const struct {
    const char* token;
    std::optional<std::int64_t> pence;
  } cases[] = {
      {"9.-", 900},          {"12.-", 1200},         {"12,-", 1200},        {"12.\xE2\x80\x93", 1200},
      {"1,200", 120000},     {"1.250", 125000},      {"12.500", 1250000},   {"1'250", 125000},
      {"1\xE2\x80\x99" "250", 125000},              {"1 250", 125000},     {"1\xC2\xA0" "250", 125000},
      {"1.250,00", 125000},  {"1,250.50", 125050},   {"1.250.000", 125000000},
      {"1.250Ft", 125000},   {"\xC2\xA5" "1,200", 120000},                 {"CHF12.50", 1250},
      {"Fr.9.-", 900},       {"12kr", 1200},         {"28z\xC5\x82", 2800},  {"189K\xC4\x8D", 18900},
      {"EUR 12", 1200},      {"1 250Ft", 125000},
      {"12.5", std::nullopt},  {"1,2345", std::nullopt}, {"1.25.000", std::nullopt}, {"1,250,5", std::nullopt},
      {"1.250,000", std::nullopt}, {"1,25,000", std::nullopt}, {"9.-.-", std::nullopt}, {".-", std::nullopt},
      {"Ft", std::nullopt},   {"CHF", std::nullopt},  {"1234 567", std::nullopt}, {"12.50.-", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.token);
    EXPECT_EQ(menuPricePence(c.token), c.pence);
  }
  // Signs are matched as whole words: "F" and "Fries" must not pass for a currency, or the start
  // of a dish's name would be taken as part of a price.
  for (const char* sign : {"\xC2\xA3", "\xC2\xA5", "Ft", "kr", "z\xC5\x82", "K\xC4\x8D", "CHF", "EUR"}) EXPECT_TRUE(isMenuCurrencySign(sign)) << sign;
  for (const char* word : {"Soup", "F", "12", "Fries"}) EXPECT_FALSE(isMenuCurrencySign(word)) << word;
  // A measure needs a figure and a unit together, with brackets allowed. The bare unit "l" is no
  // measure, but isMenuMeasureUnit knows it, which serves lines where the figure and the unit are
  // separate words.
  for (const char* measure : {"0.5l", "175ml", "50cl", "0,33l", "12oz", "250g", "4.5%", "(330ml)"}) EXPECT_TRUE(isMenuMeasure(measure)) << measure;
  for (const char* word : {"12", "12.50", "Soup", "l", "3.20/3.90"}) EXPECT_FALSE(isMenuMeasure(word)) << word;
  for (const char* unit : {"l", "cl", "ml", "pint", "Pints", "oz", "%", "g"}) EXPECT_TRUE(isMenuMeasureUnit(unit)) << unit;
  for (const char* word : {"Large", "glass", "bottle", "12"}) EXPECT_FALSE(isMenuMeasureUnit(word)) << word;
}

// Serial numbers, dot leaders, the ellipsis and the dash before a price must all fall away from
// the name. Soup of the Day has its price on the next line, with the sign as a word of its own,
// and must become one dish at 6.00, not a dish without a price.
TEST(MenuTextParser, PricesInTheirPrintedForms) {
  const auto draft = readPages({pageOf({
      {.left = 40, .top = 40, .text = "Starters", .size = 16},
      {.left = 40, .top = 70, .text = "1. Tomato Soup .......... 4.50"},
      {.left = 40, .top = 90, .text = "2. Prawn Cocktail..........\xC2\xA3" "7.25"},
      {.left = 40, .top = 110, .text = "Garlic Bread \xE2\x80\xA6 3,95"},
      {.left = 40, .top = 130, .text = "Olives 5"},
      {.left = 40, .top = 150, .text = "Soup of the Day"},
      {.left = 40, .top = 170, .text = "\xC2\xA3 6.00"},
      {.left = 40, .top = 190, .text = "Pate - 6.50"},
  })});
  EXPECT_EQ(categoryNames(draft), std::vector<std::string>{"Starters"});
  expectDishes(draft, {{"Tomato Soup", "Starters", 4.5},
                       {"Prawn Cocktail", "Starters", 7.25},
                       {"Garlic Bread", "Starters", 3.95},
                       {"Olives", "Starters", 5},
                       {"Soup of the Day", "Starters", 6},
                       {"Pate", "Starters", 6.5}});
  // The draft holds choices of its own besides those of its items; plain priced dishes must leave
  // both that list and the page-wide warnings empty.
  EXPECT_TRUE(draft.choices.empty());
  EXPECT_TRUE(draft.warnings.empty());
}

// Desserts is printed lower than Mains but comes before it, because the left column is read to its
// end first. The large title above both columns must not become a category, and the smaller line
// under a dish becomes its description.
TEST(MenuTextParser, ColumnsAreReadLeftThenRightUnderTheirHeadings) {
  const auto draft = readPages({pageOf({
      {.left = 150, .top = 10, .text = "The Harbour Kitchen", .size = 24},
      {.left = 40, .top = 60, .text = "Starters", .size = 16},
      {.left = 320, .top = 60, .text = "Mains", .size = 16},
      {.left = 40, .top = 90, .text = "Soup 4.50"},
      {.left = 320, .top = 90, .text = "Fish Pie 12.50"},
      {.left = 40, .top = 105, .text = "with crusty bread", .size = 8},
      {.left = 320, .top = 105, .text = "cod, prawns and mash", .size = 8},
      {.left = 40, .top = 125, .text = "Pate 6.00"},
      {.left = 320, .top = 125, .text = "Steak 21"},
      {.left = 40, .top = 150, .text = "Desserts", .size = 16},
      {.left = 40, .top = 180, .text = "Trifle 5,50"},
  })});
  EXPECT_EQ(categoryNames(draft), (std::vector<std::string>{"Starters", "Desserts", "Mains"}));
  expectDishes(draft, {{"Soup", "Starters", 4.5, "with crusty bread"},
                       {"Pate", "Starters", 6},
                       {"Trifle", "Desserts", 5.5},
                       {"Fish Pie", "Mains", 12.5, "cod, prawns and mash"},
                       {"Steak", "Mains", 21}});
}

// Short names with their prices set flush right in each column leave a wider gap inside a
// column than between the columns: the page still splits at the gutter, not before the prices.
TEST(MenuTextParser, PricesSetFlushRightStayWithTheirColumn) {
  // Puts the price's right edge 230 units from the column's left: "4.50" is 20 wide and starts at
  // 210. A dish without a price gives its name alone.
  const auto priced = [](double columnLeft, double top, const std::string& name, const std::string& price) {
    std::vector<PrintedLine> line{{.left = columnLeft, .top = top, .text = name}};
    if (!price.empty()) line.push_back({.left = columnLeft + 230 - double(price.size()) * 5, .top = top, .text = price});
    return line;
  };
  // Draws the same dishes in two columns or, when given one left edge, in a single column with the
  // second heading under the first.
  const auto pageWith = [&](std::vector<double> columns) {
    std::vector<PrintedLine> lines{{.left = 170, .top = 30, .text = "The Harbour Kitchen", .size = 22}};
    const char* headings[] = {"Starters", "Mains"};
    const std::pair<const char*, const char*> dishes[][3] = {
        {{"Tomato Soup", "4.50"}, {"Garlic Bread", ""}, {"Prawn Cocktail", "7.25"}},
        {{"Fish Pie", "14.00"}, {"Market Fish", ""}, {"Lamb Shank", "19.00"}}};
    double top = 90;
    for (std::size_t column = 0; column < 2; ++column) {
      // The index is held to the last column, so with one left edge both headings use it.
      const double left = columns[std::min(column, columns.size() - 1)];
      // In a single column the second heading follows 20 units below the last row; in two columns
      // it starts again at the top, beside the first.
      if (columns.size() == 1 && column == 1) top += 20;
      else if (column == 1) top = 90;
      lines.push_back({.left = left, .top = top, .text = headings[column], .size = 15});
      top += 28;
      for (const auto& [name, price] : dishes[column]) {
        for (auto& part : priced(left, top, name, price)) lines.push_back(part);
        top += 18;
      }
    }
    return pageOf(lines);
  };
  // The same list serves both layouts. The dishes without a price lie between priced ones, so a
  // price taken from a neighbouring row would show up here as a wrong amount and a missing
  // warning.
  const std::vector<ExpectedDish> expected{{"Tomato Soup", "Starters", 4.5},
                                           {"Garlic Bread", "Starters", 0, "", {kMenuNoPriceWarning}},
                                           {"Prawn Cocktail", "Starters", 7.25},
                                           {"Fish Pie", "Mains", 14},
                                           {"Market Fish", "Mains", 0, "", {kMenuNoPriceWarning}},
                                           {"Lamb Shank", "Mains", 19}};
  // With columns at 45 and 320, Tomato Soup ends at 98 and its price starts at 255, a gap of 157,
  // while the gutter from 275 to 320 is just 45. Splitting at the widest gap would part names from
  // prices. The single column checks that no gutter is found where there is none.
  for (const auto& columns : {std::vector<double>{45, 320}, std::vector<double>{45}}) {
    SCOPED_TRACE(columns.size());
    const auto draft = readPages({pageWith(columns)});
    EXPECT_EQ(categoryNames(draft), (std::vector<std::string>{"Starters", "Mains"}));
    expectDishes(draft, expected);
  }
}

// Three columns of 10-point text with 12-point gutters, under a full-width title and subtitle
// and over a full-width line of small print: every dish under its own heading, the page's own
// lines no dishes.
TEST(MenuTextParser, FullWidthLinesAndNarrowGuttersKeepTheColumns) {
  // Prices end 150 units from their column's left edge, so the first column ends at 190 and the
  // next starts at 202.
  const double columns[] = {40, 202, 364};
  // These headings get the same size as the dishes, so capitals and the lack of a price are what
  // sets them apart from dish names.
  const std::vector<std::vector<std::pair<std::string, std::string>>> dishes{
      {{"STARTERS", ""}, {"Tomato Soup", "4.50"}, {"Prawn Cocktail", "7.25"}, {"Olives", "3"}, {"Pate", "6.95"}},
      {{"MAINS", ""}, {"Fish and Chips", "16"}, {"Lamb Shank", "19.00"}, {"Pie", "\xC2\xA3" "12.50"}, {"Stew", "11"}},
      {{"DRINKS", ""}, {"Orange Juice", "3.20"}, {"Cola", "2.80"}, {"Lemonade", "2.95"}, {"Tea", "2.10"}}};
  // The title runs from 180 to about 398, across both gutters, so a search for empty strips down
  // the whole page would find neither of them.
  std::vector<PrintedLine> lines{
      {.left = 180, .top = 20, .text = "The Harbour Kitchen", .size = 24},
      {.left = 60, .top = 50, .text = "Seasonal cooking by the sea, open every day from noon until late at night", .size = 11},
      {.left = 40, .top = 180, .text = "Please tell a member of staff about any allergies before you order. Thank you.", .size = 8}};
  for (std::size_t column = 0; column < 3; ++column) {
    double top = 80;
    for (const auto& [name, price] : dishes[column]) {
      lines.push_back({.left = columns[column], .top = top, .text = name});
      if (!price.empty()) lines.push_back({.left = columns[column] + 150 - double(price.size()) * 5, .top = top, .text = price});
      top += 16;
    }
  }
  const auto draft = readPages({pageOf(lines)});
  EXPECT_EQ(categoryNames(draft), (std::vector<std::string>{"STARTERS", "MAINS", "DRINKS"}));
  expectDishes(draft, {{"Tomato Soup", "STARTERS", 4.5},
                       {"Prawn Cocktail", "STARTERS", 7.25},
                       {"Olives", "STARTERS", 3},
                       {"Pate", "STARTERS", 6.95},
                       {"Fish and Chips", "MAINS", 16},
                       {"Lamb Shank", "MAINS", 19},
                       {"Pie", "MAINS", 12.5},
                       {"Stew", "MAINS", 11},
                       {"Orange Juice", "DRINKS", 3.2},
                       {"Cola", "DRINKS", 2.8},
                       {"Lemonade", "DRINKS", 2.95},
                       {"Tea", "DRINKS", 2.1}});
}

// Words as OCR gives them: no printed size, each box as high as its letters reach (capitals and
// ascenders above the x-height, descenders below it).
MenuPageWords scannedPageOf(const std::vector<PrintedLine>& lines) {
  // Starts from the clean layout, so left edges, widths and confidence stay as pageOf set them;
  // tops, heights and font sizes change.
  MenuPageWords page = pageOf(lines);
  for (auto& word : page.words) {
    // Takes unsigned char because the character tests are undefined for negative values, which the
    // bytes of UTF-8 signs can be. Bytes from 0x80 up count as tall.
    const bool tall = std::any_of(word.text.begin(), word.text.end(), [](unsigned char c) {
      return std::isupper(c) || std::isdigit(c) || c >= 0x80 || std::string_view("bdfhklt").find(char(c)) != std::string_view::npos;
    });
    const bool low = word.text.find_first_of("gjpqy") != std::string::npos;
    // Read before the next line clears it, since the new top and height are worked out from it.
    const double size = word.fontSize;
    word.fontSize = 0;
    // Tall and short words both end at 0.76 of the size when they have no descenders (0.02 + 0.74
    // and 0.21 + 0.55), so the words of a line keep one baseline although their boxes differ.
    word.top += size * (tall ? 0.02 : 0.21);
    word.height = size * ((tall ? 0.74 : 0.55) + (low ? 0.24 : 0));
  }
  return page;
}

// A scan of two columns: a heading set 1.25 times the body shows a box hardly taller than a
// dish name with descenders; a name's first letter pokes into the gutter; a row of leaders came
// back as letters OCR had no confidence in.
TEST(MenuTextParser, ScannedColumnsKeepTheirDishesAndHeadings) {
  // Prices end at 170 and the second column starts at 200. At size 12.5 the heading "Sides" gets a
  // box 9.25 high, less than the 9.8 of "Soup" at size 10, so box height alone cannot tell a
  // heading from a dish.
  const double columns[] = {40, 200};
  const std::vector<std::vector<std::pair<std::string, std::string>>> dishes{
      {{"Starters", ""}, {"Tomato Soup", "4.50"}, {"Prawn Cocktail", "7.25"}, {"Olives", "3.00"}, {"Pate", "6.95"}},
      {{"Sides", ""}, {"Chips", "3.50"}, {"Salad", "3.75"}, {"Desserts", ""}, {"Sticky Pudding", "6.95"}, {"Jelly", "4.25"}}};
  std::vector<PrintedLine> lines;
  for (std::size_t column = 0; column < 2; ++column) {
    double top = 80;
    for (const auto& [name, price] : dishes[column]) {
      const bool heading = price.empty();
      // Moves this one name to 198.5, so the column's left edge is not quite straight.
      const double poke = name == "Sticky Pudding" ? 1.5 : 0;
      lines.push_back({.left = columns[column] - poke, .top = top, .text = name, .size = heading ? 12.5 : 10.0});
      if (!heading) lines.push_back({.left = columns[column] + 130 - double(price.size()) * 5, .top = top, .text = price});
      top += heading ? 22 : 16;
    }
  }
  // Lies on the row of Tomato Soup, between its name and its price. With a confidence of 0 it must
  // be dropped, without adding to the name or marking the dish.
  lines.push_back({.left = 110, .top = 102, .text = "DPETETTES", .confidence = 0});
  const auto draft = readPages({scannedPageOf(lines)});
  EXPECT_EQ(categoryNames(draft), (std::vector<std::string>{"Starters", "Sides", "Desserts"}));
  expectDishes(draft, {{"Tomato Soup", "Starters", 4.5},
                       {"Prawn Cocktail", "Starters", 7.25},
                       {"Olives", "Starters", 3},
                       {"Pate", "Starters", 6.95},
                       {"Chips", "Sides", 3.5},
                       {"Salad", "Sides", 3.75},
                       {"Sticky Pudding", "Desserts", 6.95},
                       {"Jelly", "Desserts", 4.25}});
}

// The left column has its prices before the names, which must pair with the name on their right,
// not with the row above. In the right column the small labels name the sizes of the prices under
// them. "3.20/3.90" has no labels, so the first price is kept and the dish is marked for its
// second.
TEST(MenuTextParser, PricesBeforeNamesInTwoSizesAndWithTheSignAfter) {
  const auto draft = readPages({pageOf({
      {.left = 40, .top = 20, .text = "Starters", .size = 16},
      {.left = 40, .top = 45, .text = "4.50"},
      {.left = 85, .top = 45, .text = "Tomato Soup"},
      {.left = 40, .top = 62, .text = "6"},
      {.left = 85, .top = 62, .text = "Olives"},
      {.left = 85, .top = 76, .text = "Marinated in lemon", .size = 8},
      {.left = 40, .top = 88, .text = "5.25"},
      {.left = 85, .top = 88, .text = "Bread"},
      {.left = 320, .top = 20, .text = "Pizzas", .size = 16},
      {.left = 460, .top = 42, .text = "Small", .size = 8},
      {.left = 520, .top = 42, .text = "Large", .size = 8},
      {.left = 320, .top = 55, .text = "Margherita"},
      {.left = 460, .top = 55, .text = "9.00"},
      {.left = 520, .top = 55, .text = "13.00"},
      {.left = 320, .top = 70, .text = "Pepperoni"},
      {.left = 455, .top = 70, .text = "11.00"},
      {.left = 520, .top = 70, .text = "15.00"},
      {.left = 320, .top = 100, .text = "Coffee", .size = 16},
      {.left = 320, .top = 125, .text = "Latte 3.20/3.90"},
      {.left = 320, .top = 140, .text = "Mocha 3,50 \xE2\x82\xAC"},
  })});
  EXPECT_EQ(categoryNames(draft), (std::vector<std::string>{"Starters", "Pizzas", "Coffee"}));
  expectDishes(draft, {{"Tomato Soup", "Starters", 4.5},
                       {"Olives", "Starters", 6, "Marinated in lemon"},
                       {"Bread", "Starters", 5.25},
                       {"Margherita", "Pizzas", 9},
                       {"Pepperoni", "Pizzas", 11},
                       {"Latte", "Coffee", 3.2, "", {kMenuSecondPriceWarning}},
                       {"Mocha", "Coffee", 3.5}});
  // Index 3 is Margherita, after the three starters. The fatal size check protects the indexing
  // below it.
  ASSERT_EQ(draft.items[3].choices.size(), 1u);
  EXPECT_EQ(draft.items[3].choices[0].name, "Size");
  // An answer's figure is the extra over the dish's base price: Small is the base at 9.00, so
  // Large is 13.00 - 9.00 = 4.
  EXPECT_EQ(draft.items[3].choices[0].answers, (std::vector<MenuImportAnswerDraft>{{"Small", 0, false}, {"Large", 4, false}}));
}

// Lines that gathered two dishes, or a price far from where the column's prices stand, keep the
// price read but are marked for the review; so is a price ten times the menu's usual one, and a
// price whose dish's name was not read. Leader dots read as one long word of round letters are
// no part of a name.
TEST(MenuTextParser, DoubtfulPricesAreMarked) {
  // The long word of letters has a confidence of 80, so it must go because of its shape, not for
  // being hard to read. Curry and Naan stand 55 units apart where words of one name are 3 apart.
  // Stew's price is at 400 while the others are at 200. Steak stays at 2400 as read: the parser
  // marks a doubtful price and does not correct it.
  const auto draft = readPages({pageOf({
      {.left = 40, .top = 20, .text = "Mains", .size = 16},
      {.left = 40, .top = 45, .text = "Fish Pie"},
      {.left = 90, .top = 45, .text = "PereeeeeeeeeTeeeerereeeee", .confidence = 80},
      {.left = 200, .top = 45, .text = "12.00"},
      {.left = 40, .top = 60, .text = "Fish and Chips 16 Orange Juice"},
      {.left = 200, .top = 60, .text = "3.20"},
      {.left = 40, .top = 75, .text = "Curry"},
      {.left = 120, .top = 75, .text = "Naan"},
      {.left = 200, .top = 75, .text = "11.00"},
      {.left = 40, .top = 90, .text = "Stew"},
      {.left = 400, .top = 90, .text = "9.50"},
      {.left = 40, .top = 105, .text = "Steak"},
      {.left = 200, .top = 105, .text = "2400"},
      {.left = 40, .top = 120, .text = "Risotto"},
      {.left = 200, .top = 120, .text = "13.00"},
      {.left = 200, .top = 150, .text = "8.25"},
  })});
  // The last price has Risotto above it, which already has one, so it becomes an item with an
  // empty name instead of being lost or replacing the 13.00.
  expectDishes(draft, {{"Fish Pie", "Mains", 12},
                       {"Fish and Chips 16 Orange Juice", "Mains", 3.2, "", {kMenuCheckPriceWarning}},
                       {"Curry Naan", "Mains", 11, "", {kMenuCheckPriceWarning}},
                       {"Stew", "Mains", 9.5, "", {kMenuCheckPriceWarning}},
                       {"Steak", "Mains", 2400, "", {kMenuCheckPriceWarning}},
                       {"Risotto", "Mains", 13},
                       {"", "Mains", 8.25, "", {kMenuCheckPriceWarning}}});
}

// Coffee has no price of its own, so its smallest size gives the base of 3.50 and no warning about
// a missing price. Sizes are differences from that base and must be answered with one pick;
// add-ons keep their printed amounts, are optional and allow several. Their names lose the word
// "Add" and gain a capital.
TEST(MenuTextParser, SizesAndAddOnsBecomeChoices) {
  const auto draft = readPages({pageOf({
      {.left = 40, .top = 40, .text = "Drinks", .size = 16},
      {.left = 40, .top = 70, .text = "Coffee"},
      {.left = 40, .top = 85, .text = "Small 3.50 Large 4.50"},
      {.left = 40, .top = 110, .text = "Burger 11.00"},
      {.left = 40, .top = 125, .text = "Add bacon +1.00, cheese +0.50"},
  })});
  ASSERT_EQ(draft.items.size(), 2u);
  const auto& coffee = draft.items[0];
  EXPECT_EQ(coffee.name, "Coffee");
  EXPECT_DOUBLE_EQ(coffee.basePrice, 3.5);
  EXPECT_TRUE(coffee.warnings.empty());
  ASSERT_EQ(coffee.choices.size(), 1u);
  EXPECT_EQ(coffee.choices[0].name, "Size");
  EXPECT_EQ(coffee.choices[0].pick, ChoicePick::one);
  EXPECT_TRUE(coffee.choices[0].mustAsk);
  EXPECT_EQ(coffee.choices[0].answers, (std::vector<MenuImportAnswerDraft>{{"Small", 0, false}, {"Large", 1, false}}));

  const auto& burger = draft.items[1];
  EXPECT_DOUBLE_EQ(burger.basePrice, 11);
  ASSERT_EQ(burger.choices.size(), 1u);
  EXPECT_FALSE(burger.choices[0].mustAsk);
  EXPECT_EQ(burger.choices[0].pick, ChoicePick::any);
  EXPECT_EQ(burger.choices[0].answers, (std::vector<MenuImportAnswerDraft>{{"Bacon", 1, false}, {"Cheese", 0.5, false}}));
}

// Each line raises a different doubt, and the dish is kept in each case. Two prices without labels
// are not turned into sizes, and a choice described in prose gives a warning, not a choice.
TEST(MenuTextParser, DoubtsAreLeftForTheReview) {
  const auto draft = readPages({pageOf({
      {.left = 40, .top = 20, .text = "Chips 3.00"},
      {.left = 40, .top = 50, .text = "Beers", .size = 16},
      {.left = 40, .top = 80, .text = "Lager 4.50 6.80"},
      {.left = 40, .top = 100, .text = "Market Fish"},
      {.left = 40, .top = 120, .text = "Risotto 13.00"},
      {.left = 40, .top = 135, .text = "with your choice of mushroom or pea", .size = 8},
      {.left = 40, .top = 155, .text = "Gnocchi 12.00", .confidence = 41},
  })});
  EXPECT_EQ(categoryNames(draft), std::vector<std::string>{"Beers"});
  // A priced line above the first heading is kept with an empty category, and no category is made
  // up for it. Gnocchi's whole line was read at 41, so both its name and its price are in doubt,
  // which gives two warnings.
  expectDishes(draft, {{"Chips", "", 3, "", {kMenuNoHeadingWarning}},
                       {"Lager", "Beers", 4.5, "", {kMenuSecondPriceWarning}},
                       {"Market Fish", "Beers", 0, "", {kMenuNoPriceWarning}},
                       {"Risotto", "Beers", 13, "with your choice of mushroom or pea", {kMenuProseChoiceWarning}},
                       {"Gnocchi", "Beers", 12, "", {kMenuHardToReadWarning, kMenuCheckPriceWarning}}});
}

// The counterpart of the priced Chips line in the test before: without a price, text above the
// first heading is dropped. The first line opens with the figure 12, which must not be taken for a
// price.
TEST(MenuTextParser, TextAboveTheFirstHeadingWithoutAPriceIsNoDish) {
  const auto draft = readPages({pageOf({
      {.left = 40, .top = 20, .text = "12 Quay Street, Portwell"},
      {.left = 40, .top = 35, .text = "Open daily from noon"},
      {.left = 40, .top = 60, .text = "Mains", .size = 16},
      {.left = 40, .top = 90, .text = "Pie 9.00"},
  })});
  expectDishes(draft, {{"Pie", "Mains", 9}});
}

TEST(MenuTextParser, PagesFollowEachOtherAndEmptyPagesGiveAnEmptyDraft) {
  // The last page has no heading, and Stew still goes under Mains: the heading carries over from
  // the first page, across the empty one, and so no missing-heading warning is given.
  const auto draft = readPages({pageOf({{.left = 40, .top = 40, .text = "Mains", .size = 16}, {.left = 40, .top = 70, .text = "Pie 9.00"}}),
                                pageOf({}),
                                pageOf({{.left = 40, .top = 70, .text = "Stew 8.00"}})});
  expectDishes(draft, {{"Pie", "Mains", 9}, {"Stew", "Mains", 8}});
  const auto empty = readPages({pageOf({})});
  EXPECT_TRUE(empty.items.empty());
  EXPECT_TRUE(empty.categories.empty());
  // No pages at all, as against one page without words above; both must give an empty draft, not
  // an error.
  EXPECT_TRUE(readPages({}).items.empty());
}


// One dish a line under one heading, each price in another country's form: every amount read
// to the penny, and "9.-" a price, not a heading.
TEST(MenuTextParser, PricesOfEveryCountryAreRead) {
  // The menus are parsed apart because a price ten times the usual one gets marked: with 1250
  // beside 12 on one menu, correct prices would carry a warning, and these dishes are expected to
  // have none.
  struct Dish {
    const char* printed;
    const char* name;
    double price;
  };
  // Two menus: one in currencies without pennies, one in pounds, euros and francs.
  const std::vector<std::vector<Dish>> menus{
      {{"Gulyas 1.250 Ft", "Gulyas", 1250},
       {"Langos 1 250 Ft", "Langos", 1250},
       {"Ramen \xC2\xA5" "1,200", "Ramen", 1200},
       {"Udon \xC2\xA5 1 200", "Udon", 1200},
       {"Knedliky 1 890 K\xC4\x8D", "Knedliky", 1890},
       {"Fondue 1'250", "Fondue", 1250},
       {"Paella 1,250.50", "Paella", 1250.5}},
      {{"Rosti CHF 24.50", "Rosti", 24.5},
       {"Smorrebrod 45 kr", "Smorrebrod", 45},
       {"Pierogi 28 z\xC5\x82", "Pierogi", 28},
       {"Schnitzel 12.-", "Schnitzel", 12},
       {"CRISPY SQUID 9.-", "CRISPY SQUID", 9},
       {"Burger $14", "Burger", 14},
       {"Tapas 8,50 \xE2\x82\xAC", "Tapas", 8.5},
       {"Pintxos \xE2\x82\xAC 4", "Pintxos", 4}},
  };
  for (const auto& menu : menus) {
    std::vector<PrintedLine> lines{{.left = 40, .top = 20, .text = "Menu", .size = 16}};
    std::vector<ExpectedDish> expected;
    double top = 50;
    for (const auto& dish : menu) {
      lines.push_back({.left = 40, .top = top, .text = dish.printed});
      top += 18;
      expected.push_back({dish.name, "Menu", dish.price});
    }
    expectDishes(readPages({pageOf(lines)}), expected);
  }
}

// A drink's measure, after its name or in a column of its own, is part of its name: never a
// price, a size or a dish.
TEST(MenuTextParser, MeasuresArePartOfADrinksName) {
  // The figures 1, 4 and 0,33 stand before a price and must not count as a first price, which
  // would add a second-price warning. In the wines the measure is far from the name, with Rose
  // ending at 340 and 250ml starting at 440, yet that gap must not mark the dish as two run
  // together.
  const auto draft = readPages({pageOf({
      {.left = 40, .top = 20, .text = "Beers", .size = 16},
      {.left = 40, .top = 50, .text = "Pale Ale 4.80"},
      {.left = 40, .top = 68, .text = "Stout 1 pint 5.60"},
      {.left = 40, .top = 86, .text = "Amaretto 4 cl 4.50"},
      {.left = 40, .top = 104, .text = "Lager 0,33 l 3.80"},
      {.left = 320, .top = 20, .text = "Wines", .size = 16},
      {.left = 320, .top = 50, .text = "House Red"},
      {.left = 440, .top = 50, .text = "175ml"},
      {.left = 520, .top = 50, .text = "6.50"},
      {.left = 320, .top = 68, .text = "Rose"},
      {.left = 440, .top = 68, .text = "250ml"},
      {.left = 520, .top = 68, .text = "8.50"},
      {.left = 320, .top = 86, .text = "Pils"},
      {.left = 440, .top = 86, .text = "0.5l"},
      {.left = 520, .top = 86, .text = "4.20"},
      {.left = 320, .top = 104, .text = "Cider"},
      {.left = 440, .top = 104, .text = "50 cl"},
      {.left = 520, .top = 104, .text = "4.90"},
  })});
  expectDishes(draft, {{"Pale Ale", "Beers", 4.8},
                       {"Stout 1 pint", "Beers", 5.6},
                       {"Amaretto 4 cl", "Beers", 4.5},
                       {"Lager 0,33 l", "Beers", 3.8},
                       {"House Red 175ml", "Wines", 6.5},
                       {"Rose 250ml", "Wines", 8.5},
                       {"Pils 0.5l", "Wines", 4.2},
                       {"Cider 50 cl", "Wines", 4.9}});
  // expectDishes does not look at choices, so this is what proves that no measure became a size.
  for (const auto& item : draft.items) EXPECT_TRUE(item.choices.empty()) << item.name;
}

// Figures on a line that is not a dish's sizes: a footer in small print or a free line of the
// page is no size choice and no dish; real sizes cheaper than their dish are marked.
TEST(MenuTextParser, FiguresOnTheLinesOfThePageAreNoSizes) {
  // Neither the page number nor the opening hours may become a dish, a description or a choice,
  // although each holds two figures as a size line does. Latte and Mocha show the two cases of a
  // real size line: under a dish with its own price, and under one without.
  const auto draft = readPages({pageOf({
      {.left = 40, .top = 20, .text = "Sides", .size = 16},
      {.left = 40, .top = 50, .text = "Triple-cooked Chips 4.20"},
      {.left = 40, .top = 76, .text = "Page 1 of 2", .size = 8},
      {.left = 40, .top = 90, .text = "Fish Pie 14.50"},
      {.left = 40, .top = 108, .text = "Kitchen open 12 till 22"},
      {.left = 40, .top = 140, .text = "Coffee", .size = 16},
      {.left = 40, .top = 170, .text = "Latte 3.00"},
      {.left = 40, .top = 188, .text = "Small 2.50 Large 3.50"},
      {.left = 40, .top = 210, .text = "Mocha"},
      {.left = 40, .top = 228, .text = "Small 3.50 Large 4.50"},
  })});
  expectDishes(draft, {{"Triple-cooked Chips", "Sides", 4.2},
                       {"Fish Pie", "Sides", 14.5},
                       {"Latte", "Coffee", 3, "", {kMenuCheckPriceWarning}},
                       {"Mocha", "Coffee", 3.5}});
  EXPECT_TRUE(draft.items[0].choices.empty());
  EXPECT_TRUE(draft.items[1].choices.empty());
  ASSERT_EQ(draft.items[2].choices.size(), 1u);
  // Latte keeps its printed 3.00 as the base, so Small at 2.50 is -0.5. Mocha has no price of its
  // own and takes its base from Small, so its extras start at 0.
  EXPECT_EQ(draft.items[2].choices[0].answers, (std::vector<MenuImportAnswerDraft>{{"Small", -0.5, false}, {"Large", 0.5, false}}));
  ASSERT_EQ(draft.items[3].choices.size(), 1u);
  EXPECT_EQ(draft.items[3].choices[0].answers, (std::vector<MenuImportAnswerDraft>{{"Small", 0, false}, {"Large", 1, false}}));
}

// Descriptions in smaller type stay descriptions when they end in a figure or when the dish's
// price stands on its own line under them (a centred card, its name in capitals or not).
TEST(MenuTextParser, DescriptionsKeepTheirFiguresAndPricesBelowThemGoToTheDish) {
  // The 2 at the end of the Nachos line is in small type under a dish that already has a price, so
  // it stays text. Burrata's price is 38 units below its name, past two description lines that are
  // joined with a space. CALAMARI has capitals and no price on its line, as a heading might, but
  // the lone 8 below makes it a dish.
  const auto draft = readPages({pageOf({
      {.left = 40, .top = 20, .text = "Starters", .size = 16},
      {.left = 40, .top = 50, .text = "Nachos 9.50"},
      {.left = 40, .top = 64, .text = "salsa, guacamole and three dips, for 2", .size = 8},
      {.left = 120, .top = 90, .text = "Burrata"},
      {.left = 80, .top = 104, .text = "heritage tomatoes, basil oil", .size = 8},
      {.left = 80, .top = 114, .text = "and toasted sourdough", .size = 8},
      {.left = 130, .top = 128, .text = "9.50"},
      {.left = 110, .top = 160, .text = "CALAMARI"},
      {.left = 80, .top = 174, .text = "lemon and garlic mayonnaise", .size = 8},
      {.left = 130, .top = 188, .text = "8"},
  })});
  expectDishes(draft, {{"Nachos", "Starters", 9.5, "salsa, guacamole and three dips, for 2"},
                       {"Burrata", "Starters", 9.5, "heritage tomatoes, basil oil and toasted sourdough"},
                       {"CALAMARI", "Starters", 8, "lemon and garlic mayonnaise"}});
}

// A name too long for a narrow column goes on, in the name's type, on the line close under it:
// one dish. A dish without a price stays apart from the next dish set at the usual distance.
TEST(MenuTextParser, ANameWrappedOverTwoLinesIsOneDish) {
  // Distance decides: the two lines of the pork dish are 12 units apart, while separate dishes are
  // 18 apart. Joining at 18 would merge Market Fish into Lamb Shank and hide its missing price.
  const auto draft = readPages({pageOf({
      {.left = 40, .top = 20, .text = "Mains", .size = 16},
      {.left = 40, .top = 50, .text = "Fish Pie"},
      {.left = 225, .top = 50, .text = "12.00"},
      {.left = 40, .top = 68, .text = "Slow Roasted Pork Belly with"},
      {.left = 40, .top = 80, .text = "Apple Sauce and Crackling"},
      {.left = 225, .top = 80, .text = "14.50"},
      {.left = 40, .top = 98, .text = "Market Fish"},
      {.left = 40, .top = 116, .text = "Lamb Shank"},
      {.left = 225, .top = 116, .text = "19.00"},
  })});
  expectDishes(draft, {{"Fish Pie", "Mains", 12},
                       {"Slow Roasted Pork Belly with Apple Sauce and Crackling", "Mains", 14.5},
                       {"Market Fish", "Mains", 0, "", {kMenuNoPriceWarning}},
                       {"Lamb Shank", "Mains", 19}});
}

// A size table: the labels name the sizes whether the heading shares their line or not, and a
// blank or "–" cell is a size the dish doesn't come in.
TEST(MenuTextParser, SizeTablesWithSharedHeadingsAndBlankCells) {
  // The labels sit 2 units lower than the heading and in smaller type, but on the same line; they
  // must not end up in the category's name.
  const auto draft = readPages({pageOf({
      {.left = 40, .top = 20, .text = "PIZZAS", .size = 14},
      {.left = 200, .top = 22, .text = "Small", .size = 8},
      {.left = 260, .top = 22, .text = "Large", .size = 8},
      {.left = 40, .top = 45, .text = "Margherita"},
      {.left = 200, .top = 45, .text = "9.00"},
      {.left = 260, .top = 45, .text = "13.00"},
      {.left = 40, .top = 63, .text = "Calzone"},
      {.left = 205, .top = 63, .text = "\xE2\x80\x93"},
      {.left = 260, .top = 63, .text = "14.00"},
      {.left = 40, .top = 81, .text = "Marinara"},
      {.left = 200, .top = 81, .text = "8.00"},
      {.left = 40, .top = 99, .text = "Diavola"},
      {.left = 200, .top = 99, .text = "10.00"},
      {.left = 260, .top = 99, .text = "14.50"},
  })});
  EXPECT_EQ(categoryNames(draft), std::vector<std::string>{"PIZZAS"});
  // A dish with one filled cell takes that price, whichever size it is: Calzone costs 14 from the
  // Large column and Marinara 8 from the Small one. Neither gets a choice or a warning, since one
  // size leaves nothing to ask.
  expectDishes(draft, {{"Margherita", "PIZZAS", 9}, {"Calzone", "PIZZAS", 14}, {"Marinara", "PIZZAS", 8}, {"Diavola", "PIZZAS", 10}});
  ASSERT_EQ(draft.items[0].choices.size(), 1u);
  EXPECT_EQ(draft.items[0].choices[0].answers, (std::vector<MenuImportAnswerDraft>{{"Small", 0, false}, {"Large", 4, false}}));
  EXPECT_TRUE(draft.items[1].choices.empty());
  EXPECT_TRUE(draft.items[2].choices.empty());
  ASSERT_EQ(draft.items[3].choices.size(), 1u);
  EXPECT_EQ(draft.items[3].choices[0].answers, (std::vector<MenuImportAnswerDraft>{{"Small", 0, false}, {"Large", 4.5, false}}));
}

// Within one heading, whose dishes cost much alike, a price six times the others' is marked
// even where it is nowhere near ten times the whole menu's usual price.
TEST(MenuTextParser, APriceFarFromItsHeadingsOthersIsMarked) {
  // Ten times even the cheapest dish would be 75.00, so that rule cannot catch 60.00; against Pate
  // at 8.50 under the same heading it is about seven times as much. Steak costs over twice as much
  // as Pie and stays unmarked, so an ordinary spread within a heading raises no doubt.
  const auto draft = readPages({pageOf({
      {.left = 40, .top = 20, .text = "Starters", .size = 16},
      {.left = 40, .top = 50, .text = "Soup 7.50"},
      {.left = 40, .top = 68, .text = "Burrata 60.00"},
      {.left = 40, .top = 86, .text = "Pate 8.50"},
      {.left = 40, .top = 104, .text = "Squid 9.00"},
      {.left = 40, .top = 140, .text = "Mains", .size = 16},
      {.left = 40, .top = 170, .text = "Steak 32.00"},
      {.left = 40, .top = 188, .text = "Pie 14.00"},
  })});
  expectDishes(draft, {{"Soup", "Starters", 7.5},
                       {"Burrata", "Starters", 60, "", {kMenuCheckPriceWarning}},
                       {"Pate", "Starters", 8.5},
                       {"Squid", "Starters", 9},
                       {"Steak", "Mains", 32},
                       {"Pie", "Mains", 14}});
}

}  // namespace
}  // namespace quorvel

#include "core/format/decimal_input.h"

#include "core/errors/exceptions.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace quorvel;

namespace {
const std::optional<double> none;
}

TEST(ParseDecimalInput, ReadsPlainDecimalsOnly) {
  const std::pair<const char*, std::optional<double>> cases[] = {
      {"  2,5 ", 2.5},   {"1,5", 1.5},        {"12", 12.0},       {"-3.25", -3.25},    {"+4", 4.0},
      {".5", 0.5},       {"5.", 5.0},         {"1e3", 1000.0},    {"2.5E-1", 0.25},    {"0", 0.0},
      {"\t7\n", 7.0},    {"1e-400", 0.0},     {"0.000", 0.0},
      {"", none},        {"  ", none},        {"abc", none},      {"1,234.50", none},  {"1.2.3", none},
      {".", none},       {"-", none},         {"1e", none},       {"e5", none},        {"1 000", none},
      {"1e999", none},   {"Infinity", none},  {"NaN", none},      {"0x10", none},      {"--1", none},
      {"١٢", none},      {"12abc", none},     {"£5", none},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(parseDecimalInput(QString::fromUtf8(text)), expected) << '"' << text << '"';
  }
  // A number far too large for its exponent's digits still counts as too large.
  EXPECT_EQ(parseDecimalInput(QStringLiteral("1") + QString(400, QLatin1Char('0')) + QStringLiteral("e-10")), none);
}

TEST(ParsePriceInput, PricesAreNotNegativeChangesMayBe) {
  EXPECT_EQ(parsePriceInput(QStringLiteral("-1")), none);
  EXPECT_EQ(parsePriceInput(QStringLiteral("0")), 0.0);
  EXPECT_EQ(parsePriceInput(QStringLiteral(" 3,50")), 3.5);
  EXPECT_EQ(parsePriceInput(QStringLiteral("")), none);
  EXPECT_EQ(parsePriceChangeInput(QStringLiteral("-1")), -1.0);
  EXPECT_EQ(parsePriceChangeInput(QStringLiteral("   ")), 0.0);
  EXPECT_EQ(parsePriceChangeInput(QStringLiteral("x")), none);
}

// Past the money range an amount would throw once turned into pence, so it does not read.
TEST(ParsePriceInput, AmountsBeyondTheMoneyRangeDoNotRead) {
  EXPECT_EQ(parsePriceInput(QStringLiteral("9000000000")), 9e9);
  EXPECT_EQ(parseDecimalInput(QStringLiteral("1e12")), 1e12);
  for (const char* text : {"1e12", "9000000000.01", "9000000000,01"}) {
    EXPECT_EQ(parsePriceInput(QString::fromUtf8(text)), none) << text;
    EXPECT_EQ(parsePriceChangeInput(QString::fromUtf8(text)), none) << text;
  }
  EXPECT_EQ(parsePriceChangeInput(QStringLiteral("-1e12")), none);
  EXPECT_EQ(parsePriceChangeInput(QStringLiteral("-9000000000")), -9e9);
}

// A field says why its text does not read: over the money range it gives the limit, not that
// the amount should be 0 or more.
TEST(PriceProblems, BeyondTheMoneyRangeTheTextSaysTheLimit) {
  const QString limit = QStringLiteral("Enter a price of at most 9,000,000,000.");
  const QString notAPrice = QStringLiteral("Enter a price of 0 or more.");
  const QString changeRange = QStringLiteral("Enter a change between -9,000,000,000 and 9,000,000,000.");
  const QString unread = QStringLiteral("Enter a number, like 1.50 or -1.00.");
  struct Case {
    const char* text;
    std::optional<QString> price, change;
  };
  const Case cases[] = {
      {"12.50", std::nullopt, std::nullopt},
      {"9000000000", std::nullopt, std::nullopt},
      {"99999999999", limit, changeRange},
      {" 9000000000.01 ", limit, changeRange},
      {"1e400", limit, changeRange},  // too large even for a double
      {"-99999999999", notAPrice, changeRange},
      {"-3", notAPrice, std::nullopt},
      {"abc", notAPrice, unread},
      {"", notAPrice, std::nullopt},  // a blank change is no change
      {"1e-400", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(priceProblem(QString::fromUtf8(c.text)), c.price) << c.text;
    EXPECT_EQ(priceChangeProblem(QString::fromUtf8(c.text), unread), c.change) << c.text;
  }
}

// A price is read as the rules say (a comma is the decimal point, any number of decimals), and
// a text that does not say its amount plainly says what it was read and charged as, so "1,50"
// and a mistyped "12.345" are never taken in silence.
TEST(PriceReadNote, SaysWhatWasUnderstoodUnlessItIsPlain) {
  struct Case {
    const char* text;
    std::optional<QString> note;
  };
  const Case cases[] = {
      {"12.50", std::nullopt},
      {"7", std::nullopt},
      {" 0.5 ", std::nullopt},
      {"1,50", QStringLiteral("Read as 1.50.")},
      {"1,5", QStringLiteral("Read as 1.50.")},
      {"12.345", QStringLiteral("Read as 12.345, charged as 12.35.")},
      {"12,345", QStringLiteral("Read as 12.345, charged as 12.35.")},
      {"0.001", QStringLiteral("Read as 0.001, charged as 0.00.")},
      {"-1.005", QStringLiteral("Read as -1.005, charged as -1.01.")},
      {"1e2", QStringLiteral("Read as 100.00.")},
      {"abc", std::nullopt},
      {"", std::nullopt},
      {"99999999999", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(priceReadNote(QString::fromUtf8(c.text)), c.note) << c.text;
}

TEST(ChargeFields, ProblemsAndReadingTogether) {
  const QString feeProblem = QStringLiteral("Enter a bag fee like 0.25, or leave it empty for no bag charge.");
  const QString taxProblem = QStringLiteral("Enter a tax rate like 20, or leave it empty for no tax.");
  const std::pair<const char*, bool> fees[] = {{"", true}, {" 0.25 ", true}, {"0,1", true}, {"0", true},
                                               {"-0.1", false}, {"abc", false}, {"%", false}};
  for (const auto& [text, valid] : fees) {
    EXPECT_EQ(bagFeeProblem(QString::fromUtf8(text)), valid ? std::nullopt : std::optional(feeProblem)) << text;
  }
  const std::pair<const char*, bool> taxes[] = {{"20%", true},   {" 20 % ", true}, {"%", true},     {"", true},
                                                {"150", true},   {"%2%0%", true},  {"-5", false},   {"x%", false},
                                                {"20%%x", false}};
  for (const auto& [text, valid] : taxes) {
    EXPECT_EQ(taxRateProblem(QString::fromUtf8(text)), valid ? std::nullopt : std::optional(taxProblem)) << text;
  }

  EXPECT_EQ(readChargeFields(QStringLiteral(" 0,125 "), QStringLiteral("17.5 %")), std::make_pair(0.125, 17.5));
  EXPECT_EQ(readChargeFields(QString(), QStringLiteral("%")), std::make_pair(0.0, 0.0));
  const std::tuple<const char*, const char*, QString> refused[] = {
      {"bad", "bad", taxProblem},  // both bad: the tax rate is reported
      {"bad", "20", feeProblem},
      {"0.1", "-1", taxProblem},
  };
  for (const auto& [fee, tax, message] : refused) {
    try {
      readChargeFields(QString::fromUtf8(fee), QString::fromUtf8(tax));
      ADD_FAILURE() << fee << " / " << tax << " was read";
    } catch (const FriendlyMessageException& e) {
      EXPECT_EQ(QString::fromStdString(e.what()), message);
    }
  }
}

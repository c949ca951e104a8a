/*
 * Holds the CSV export to its exact text. csvCell writes one CsvValue according to the kind it
 * holds, and csvSheet sets rows of such values under a fixed header. The tests go from single
 * cells to the empty sheet and then to whole rows, so read a failure in the cells first.
 */
#include "core/ledger/csv_sheet.h"

#include "core/errors/exceptions.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(CsvSheetTest, CellsAreWrittenByKind) {
  struct Case {
    CsvValue value;
    std::string expected;
  };
  // Text that starts with =, +, -, @, a tab or a carriage return gets an apostrophe in front, and
  // quoting comes after that: =a,b becomes '=a,b and then "'=a,b". A CsvNumber skips the guard, so
  // -0.50 stays a figure.
  const std::vector<Case> cases{
      {std::monostate{}, ""},
      {std::int64_t{42}, "42"},
      {std::int64_t{-3}, "-3"},
      {CsvNumber{"-0.50"}, "-0.50"},  // figures carry no formula guard
      {std::string("Plain"), "Plain"},
      {std::string("=SUM(A1)"), "'=SUM(A1)"},
      {std::string("-Bob"), "'-Bob"},
      {std::string("+1"), "'+1"},
      {std::string("@home"), "'@home"},
      {std::string("\tx"), "'\tx"},
      {std::string("a, b"), "\"a, b\""},
      {std::string("say \"hi\""), "\"say \"\"hi\"\"\""},
      {std::string("two\nlines"), "\"two\nlines\""},
      {std::string("\rx"), "\"'\rx\""},  // guarded, then quoted for the carriage return
      {std::string("=a,b"), "\"'=a,b\""},
      {std::string(""), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(csvCell(c.value), c.expected) << c.expected;
}

TEST(CsvSheetTest, RealIsRefused) {
  try {
    csvCell(1.5);
    FAIL();
  } catch (const ArgumentError& e) {
    EXPECT_STREQ(e.what(), "value: a figure is a CsvNumber");
  }
}

TEST(CsvSheetTest, EmptySheetIsMarkHeaderAndLineFeed) {
  const std::string sheet = csvSheet({});
  const std::string header =
      "seq,date,time,type,reference,status,table,room,customer_name,category,item,options,quantity,"
      "unit_price,line_total,item_count,subtotal,discount_percent,discount,taxable_amount,tax_rate_percent,"
      "tax,delivery_fee,bag_count,bag_fee,total,payment_method,cash_received,change_given,paid_by,taken_by,"
      "note,void_reason,voided_by,voided_at";
  EXPECT_EQ(sheet, "\xEF\xBB\xBF" + header + "\n");
  EXPECT_EQ(salesCsvHeader().size(), 35u);
}

TEST(CsvSheetTest, EveryRowEndsWithALineFeed) {
  // Rows are written at the width they come in, not filled up to the 35 columns; two nulls give a
  // single comma.
  const std::string sheet = csvSheet({{std::int64_t{1}, std::string("a")}, {std::monostate{}, std::monostate{}}});
  const auto headerEnd = sheet.find('\n');
  EXPECT_EQ(sheet.substr(headerEnd + 1), "1,a\n,\n");
  EXPECT_EQ(sheet.find('\r'), std::string::npos);
}

}  // namespace
}  // namespace quorvel
